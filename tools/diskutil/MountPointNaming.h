#pragma once

#include <QString>

#include <functional>

namespace diskutil {

// The folder name a volume label becomes inside the volumes folder: it stays one path
// component ("/" and control characters become "_", "." and ".." become "_" and "__"),
// fits the file system's name limit, and is the fallback (the kernel name) when empty.
QString mountFolderName(const QString& label, const QString& fallback);

// The first of volumesFolder/name, "name 1", "name 2", ... that isTaken says is free.
QString chooseMountPoint(const QString& volumesFolder, const QString& name,
                         const std::function<bool(const QString& path)>& isTaken);

} // namespace diskutil
