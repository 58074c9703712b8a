#pragma once

#include "platform/PlatformSlot.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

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
// one of its partitions, or something built on one of them (a partition of a RAID device
// counts as built on what that device is built on). Also true for a name the topology does
// not know and for an incomplete topology, so that nothing unproven counts as safe. Pure:
// looks only at the topology it is given.
bool isOnSystemDisk(const BlockTopology& topology, const QString& kernelName);

// The devices isOnSystemDisk() looks at for these names: each of them and everything beneath
// it (a partition's disk, what a mapped or RAID device is built on), each read once with
// readNode, which answers nothing for a device it cannot find. In the order first reached.
QList<BlockDeviceNode> devicesBeneath(const QStringList& kernelNames,
                                      const std::function<std::optional<BlockDeviceNode>(const QString&)>& readNode);

// Reads the machine's block devices. Local reads only (sysfs, the mount and swap tables):
// quick enough for the GUI thread.
class BlockTopologySource {
public:
    virtual ~BlockTopologySource() = default;
    virtual BlockTopology topology() const = 0;
    // As much of the topology as isOnSystemDisk() needs to answer for these devices as it
    // would on the whole one: the system devices, these, and what lies beneath either. The
    // console asks on every rebuild, and a machine with many block devices (a loop device per
    // snap, a drive bay) need not be read in full for that.
    virtual BlockTopology topologyFor(const QStringList& /*kernelNames*/) const { return topology(); }

    static std::shared_ptr<BlockTopologySource> shared() { return PlatformSlot<BlockTopologySource>::get(); }
    static void install(std::shared_ptr<BlockTopologySource> s) { PlatformSlot<BlockTopologySource>::install(std::move(s)); }
};

} // namespace platform
