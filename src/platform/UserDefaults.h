#pragma once

#include "platform/PlatformSlot.h"

#include <QString>
#include <QVariant>

namespace platform {

// The user's persisted settings: one typed value per key. Booleans, numbers, strings,
// arrays (QVariantList), dictionaries (QVariantMap) and bytes (QByteArray) come back with
// the type they were stored with, also after a restart. Safe to use from any thread.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    // An invalid QVariant when the key is absent.
    virtual QVariant object(const QString& key) const = 0;
    virtual void setObject(const QString& key, const QVariant& value) = 0;
    virtual void removeObject(const QString& key) = 0;

    static std::shared_ptr<UserDefaults> shared() { return PlatformSlot<UserDefaults>::get(); }
    static void install(std::shared_ptr<UserDefaults> d) { PlatformSlot<UserDefaults>::install(std::move(d)); }
};

} // namespace platform
