#include "platform/BlockTopology.h"

#include <QSet>

namespace platform {

namespace {

const BlockDeviceNode* findNode(const BlockTopology& topology, const QString& kernelName)
{
    for (const auto& node : topology.devices)
        if (node.kernelName == kernelName)
            return &node;
    return nullptr;
}

// The depth bound keeps a malformed topology from looping.
constexpr int kMostLevels = 8;

QString diskOf(const BlockDeviceNode& node)
{
    return node.wholeDisk.isEmpty() ? node.kernelName : node.wholeDisk;
}

// What lies directly beneath a device: what it is built on and, for a partition, its disk,
// which may itself be built on others (md0p1 lies on md0, which lies on sda3 and sdb3).
QStringList namesBeneath(const BlockDeviceNode& node)
{
    QStringList names = node.slaves;
    if (diskOf(node) != node.kernelName)
        names.append(diskOf(node));
    return names;
}

// Every disk the device sits on: its own disk and, through what it and its disk are built
// on, the disks under a mapped or RAID device.
void collectDisksBeneath(const BlockTopology& topology, const QString& kernelName, int depth, QSet<QString>& disks)
{
    const BlockDeviceNode* node = findNode(topology, kernelName);
    if (!node) {
        disks.insert(kernelName);
        return;
    }
    disks.insert(diskOf(*node));
    if (depth >= kMostLevels)
        return;
    for (const auto& name : namesBeneath(*node))
        collectDisksBeneath(topology, name, depth + 1, disks);
}

} // namespace

QStringList systemMountPoints()
{
    return {QStringLiteral("/"),    QStringLiteral("/boot"), QStringLiteral("/boot/efi"),
            QStringLiteral("/usr"), QStringLiteral("/var"),  QStringLiteral("/home")};
}

bool isOnSystemDisk(const BlockTopology& topology, const QString& kernelName)
{
    if (!topology.isComplete || kernelName.isEmpty() || !findNode(topology, kernelName))
        return true;

    QSet<QString> systemDisks;
    for (const auto& device : topology.systemDevices)
        collectDisksBeneath(topology, device, 0, systemDisks);

    QSet<QString> disks;
    collectDisksBeneath(topology, kernelName, 0, disks);
    return disks.intersects(systemDisks);
}

QList<BlockDeviceNode> devicesBeneath(const QStringList& kernelNames,
                                      const std::function<std::optional<BlockDeviceNode>(const QString&)>& readNode)
{
    QList<BlockDeviceNode> devices;
    QSet<QString> asked;
    QStringList level = kernelNames;
    for (int depth = 0; depth <= kMostLevels && !level.isEmpty(); ++depth) {
        QStringList next;
        for (const QString& name : level) {
            if (asked.contains(name))
                continue;
            asked.insert(name);
            if (auto node = readNode(name)) {
                next += namesBeneath(*node);
                devices.append(std::move(*node));
            }
        }
        level = std::move(next);
    }
    return devices;
}

} // namespace platform
