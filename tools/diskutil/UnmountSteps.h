#pragma once

#include "BlockDevice.h"
#include "DiskUtilOperations.h"

#include <QString>

#include <optional>

namespace diskutil {

// umount's answer for a volume that something still uses.
bool isBusyAnswer(const QString& toolLine);

// Unmounts the one mount point (never lazily), retrying briefly while it is busy; with
// `expected`, only when the mount there is still that device's. Removes the folder it leaves
// in the volumes folder. The failure names the programs that keep the volume busy.
ToolOutcome unmountMountPoint(const QString& mountPoint, bool force, const std::optional<BlockDevice>& expected);

} // namespace diskutil
