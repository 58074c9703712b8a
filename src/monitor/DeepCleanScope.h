#pragma once

#include "services/ghost/NoFollowFiles.h"

#include <QString>

#include <memory>

// The deep clean may only reach into the volume it was started for. Given the folder the
// user chose and the volume's mount point, this opens the folder when it is the mount point
// itself or a folder below it on the same file system, and nothing when it lies elsewhere,
// on another mount below the volume, or when the volume is no longer mounted there. The
// clean then works through this very descriptor: a folder swapped for a link after the check
// cannot lead it outside. Blocking (it asks the file system): call from a worker.
std::shared_ptr<ghost::UniqueFd> openDeepCleanFolder(const QString& chosenFolder, const QString& mountPoint);
