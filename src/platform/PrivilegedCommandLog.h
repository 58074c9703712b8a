#pragma once

#include "platform/PlatformSlot.h"

#include <QByteArray>

#include <optional>

namespace platform {

// The one file that keeps what the last privileged command printed (standard output and
// error together), so a caller can tell why it failed. Only the current user's own file is
// written or read: a link, a special file or another user's file at that place is left
// alone. Failures are silent; safe from any thread.
class PrivilegedCommandLog {
public:
    virtual ~PrivilegedCommandLog() = default;

    // Replaces the whole content.
    virtual void replaceContents(const QByteArray& output) = 0;
    // Nothing when the file is missing or not ours to read.
    virtual std::optional<QByteArray> contents() const = 0;

    static std::shared_ptr<PrivilegedCommandLog> shared() { return PlatformSlot<PrivilegedCommandLog>::get(); }
    static void install(std::shared_ptr<PrivilegedCommandLog> l) { PlatformSlot<PrivilegedCommandLog>::install(std::move(l)); }
};

} // namespace platform
