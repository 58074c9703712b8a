#pragma once

#include "platform/MountTable.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace diskutil {

// A kernel block device, found from any path that leads to its node.
struct BlockDevice {
    QString kernelName;     // "sdb1", "loop3", "nvme0n1p2"
    QString node;           // "/dev/" + kernelName
    quint64 deviceNumber = 0;
    QString diskName;       // the whole disk: "sdb" for "sdb1"; the device itself for a disk
    bool operator==(const BlockDevice&) const = default;
};

// The block device at path (links followed), or a one-line reason why there is none.
std::variant<BlockDevice, QString> findBlockDevice(const QString& path);

// The kernel names of a disk's partitions, from sysfs.
QStringList partitionsOf(const QString& diskName);
// What is built on top of the device (device mapper, RAID): its holders in sysfs.
QStringList holdersOf(const QString& kernelName);
// The device is an active swap area.
bool isActiveSwap(const BlockDevice& device);

// Mount points of every mount of the device, the most recent first. FUSE mounts are
// recognised by their source name, kernel mounts also by their device number.
QStringList mountPointsOf(const BlockDevice& device, const QList<platform::MountEntry>& entries);

struct FileSystemProbe {
    QString type;  // libblkid's TYPE
    QString label; // may be empty
};

// The mount is of this device: its source is the device's node, or its files carry the
// device's number.
bool belongsTo(const platform::MountEntry& entry, const BlockDevice& device);

// What libblkid finds on the device; nothing when it finds no file system.
std::optional<FileSystemProbe> probeFileSystem(const QString& node);

} // namespace diskutil
