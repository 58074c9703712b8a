#pragma once

#include "platform/MountTable.h"

#include <QList>

#include <optional>

namespace platform {

// The one reader of the kernel's mount table, through libmount, in the kernel's order;
// nothing when it cannot be read. Without a path it is this process's table, parsed again
// only when the kernel says it has changed (every mount, unmount and remount of the
// namespace tells it at once), so asking often costs one poll. With a path it is the table
// in the same format at that path, read each time.
std::optional<QList<MountEntry>> readMountInfo(const QString& path = {});

// How many times this process's table has been parsed. While it stays the same, no mount of
// the namespace has changed up to the last readMountInfo() without a path.
quint64 ownMountTableGeneration();

// What the file-system table (fstab format) configures for a mount point: its type and its
// source, a tag such as UUID=... or LABEL=... resolved to the device node it names.
struct ConfiguredMount {
    QString source;         // "/dev/sda2", or the source as written when it names no device
    QString fileSystemType; // "ext4", "vfat", "nfs", ...
};
std::optional<ConfiguredMount> configuredMountAt(const QString& mountPoint,
                                                 const QString& fstabPath = QStringLiteral("/etc/fstab"));

} // namespace platform
