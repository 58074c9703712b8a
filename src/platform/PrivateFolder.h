#pragma once

#include <QString>

namespace platform {

// Makes `path` a folder that only this user may enter (mode 0700), creating it when missing.
// Fails, with the reason in `error`, when the path is a link, not a folder, or owned by
// someone else: another user could otherwise take a name we use inside it.
bool ensurePrivateFolder(const QString& path, QString* error);

} // namespace platform
