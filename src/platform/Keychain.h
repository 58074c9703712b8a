#pragma once

#include "platform/PlatformSlot.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// The user's secret store: generic-password items named by a service and an account.
// Calls block until the store has answered; safe from any thread. A store that cannot be
// reached reads as empty and keeps nothing — there is no plain-file substitute.
class Keychain {
public:
    virtual ~Keychain() = default;

    // The item's data, or nothing when it is absent or the store did not answer.
    virtual std::optional<QByteArray> readGenericPassword(const QString& service, const QString& account) = 0;
    // Stores the data under service and account, replacing an item already there.
    virtual bool addGenericPassword(const QString& service, const QString& account, const QByteArray& data) = 0;
    virtual bool deleteGenericPassword(const QString& service, const QString& account) = 0;

    static std::shared_ptr<Keychain> shared() { return PlatformSlot<Keychain>::get(); }
    static void install(std::shared_ptr<Keychain> k) { PlatformSlot<Keychain>::install(std::move(k)); }
};

} // namespace platform
