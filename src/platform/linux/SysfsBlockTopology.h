#pragma once

#include "platform/BlockTopology.h"

namespace platform {

// The machine's block devices from sysfs, the system mounts from the mount table
// (MountTable::shared()), automount points not yet triggered from the file-system table at
// fstabPath, and the swap areas from /proc/swaps. classFolder is where the kernel lists its
// block devices, each a link to the device's own folder.
std::shared_ptr<BlockTopologySource> makeSysfsBlockTopologySource(const QString& fstabPath = QStringLiteral("/etc/fstab"),
                                                                  const QString& classFolder = QStringLiteral("/sys/class/block"));

} // namespace platform
