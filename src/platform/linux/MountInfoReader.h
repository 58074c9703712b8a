#pragma once

#include "platform/MountTable.h"

#include <QList>

#include <optional>

namespace platform {

// The one reader of the kernel's mount table (this process's /proc/self/mountinfo, or a
// table in the same format at path), through libmount, in the kernel's order; nothing when
// it cannot be read.
std::optional<QList<MountEntry>> readMountInfo(const QString& path = QStringLiteral("/proc/self/mountinfo"));

// What the file-system table (fstab format) configures for a mount point: its type and its
// source, a tag such as UUID=... or LABEL=... resolved to the device node it names.
struct ConfiguredMount {
    QString source;         // "/dev/sda2", or the source as written when it names no device
    QString fileSystemType; // "ext4", "vfat", "nfs", ...
};
std::optional<ConfiguredMount> configuredMountAt(const QString& mountPoint,
                                                 const QString& fstabPath = QStringLiteral("/etc/fstab"));

} // namespace platform
