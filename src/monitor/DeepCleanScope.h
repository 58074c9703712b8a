#pragma once

#include <QString>

#include <optional>

// The deep clean may only reach into the volume it was started for. Given the folder the
// user chose and the volume's mount point, this is the folder with its links resolved when
// it is the mount point itself or a folder below it on the same file system; nothing when
// it lies elsewhere, on another mount below the volume, or when the volume is no longer
// mounted there. Blocking (it asks the file system): call from a worker.
std::optional<QString> deepCleanFolderInside(const QString& chosenFolder, const QString& mountPoint);
