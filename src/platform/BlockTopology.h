#pragma once

#include "platform/PlatformSlot.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// One block device of the machine as the kernel lists it.
struct BlockDeviceNode {
    QString kernelName;  // "sda1", "nvme0n1p2", "dm-0", "loop3"
    QString wholeDisk;   // the disk a partition belongs to; the device itself for a disk
    QStringList slaves;  // what a mapped or RAID device is built on (kernel names)

    bool operator==(const BlockDeviceNode&) const = default;
};

// The block devices and which of them carry the running system.
struct BlockTopology {
    QList<BlockDeviceNode> devices;
    // The devices that hold /, /boot, /boot/efi, /usr, /var, /home or an active swap area.
    QStringList systemDevices;
    // False when a system mount could not be traced to a device (an overlay root, a storage
    // pool): then no disk can be shown to be apart from the system.
    bool isComplete = true;

    bool operator==(const BlockTopology&) const = default;
};

// The mount points whose disks the drive tools must never touch.
QStringList systemMountPoints();

// True when the device lies on a disk that carries the running system: it is such a disk,
// one of its partitions, or something built on one of them. Also true for a name the
// topology does not know and for an incomplete topology, so that nothing unproven counts as
// safe. Pure: looks only at the topology it is given.
bool isOnSystemDisk(const BlockTopology& topology, const QString& kernelName);

// Reads the machine's block devices. Local reads only (sysfs, the mount and swap tables):
// quick enough for the GUI thread.
class BlockTopologySource {
public:
    virtual ~BlockTopologySource() = default;
    virtual BlockTopology topology() const = 0;

    static std::shared_ptr<BlockTopologySource> shared() { return PlatformSlot<BlockTopologySource>::get(); }
    static void install(std::shared_ptr<BlockTopologySource> s) { PlatformSlot<BlockTopologySource>::install(std::move(s)); }
};

} // namespace platform
