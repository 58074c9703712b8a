#pragma once

#include "platform/PrivilegedCommandLog.h"

#include <QString>

namespace platform {

inline constexpr char kPrivilegedCommandLogPath[] = "/tmp/brindleaf-osascript.log";

// The file behind the privileged command log. The path lies in a folder every user may
// write to, so a name planted there by someone else must not redirect our output: the last
// component is never followed as a link, the file is created 0600, and only a regular file
// owned by the effective user is written or read.
bool replaceOwnedPrivateFile(const QString& path, const QByteArray& data);
std::optional<QByteArray> readOwnedPrivateFile(const QString& path);

std::shared_ptr<PrivilegedCommandLog> makeFilePrivilegedCommandLog(const QString& path);

} // namespace platform
