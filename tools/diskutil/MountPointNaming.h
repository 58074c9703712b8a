#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace diskutil {

// The folder name a volume label becomes inside the volumes folder: it stays one path
// component ("/" and control characters become "_", "." and ".." become "_" and "__"),
// fits the file system's name limit, and is the fallback (the kernel name) when empty.
QString mountFolderName(const QString& label, const QString& fallback);

// What an exclusive creation of a mount folder found.
enum class FolderClaim { created, exists, failed };

// Creates the first of volumesFolder/name, "name 1", "name 2", ... that does not exist yet,
// through claim (an exclusive mkdir): two volumes of the same name mounted at the same
// moment can never share a folder, and nothing is ever mounted over an existing folder.
// Nothing when creating fails for another reason, or after 1000 names.
std::optional<QString> claimMountPoint(const QString& volumesFolder, const QString& name,
                                       const std::function<FolderClaim(const QString& path)>& claim);

} // namespace diskutil
