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

// Every disk the device sits on: its own disk and, through its slaves, the disks under a
// mapped or RAID device. The depth bound keeps a malformed topology from looping.
void collectDisksBeneath(const BlockTopology& topology, const QString& kernelName, int depth, QSet<QString>& disks)
{
    const BlockDeviceNode* node = findNode(topology, kernelName);
    if (!node) {
        disks.insert(kernelName);
        return;
    }
    disks.insert(node->wholeDisk.isEmpty() ? node->kernelName : node->wholeDisk);
    if (depth >= 8)
        return;
    for (const auto& slave : node->slaves)
        collectDisksBeneath(topology, slave, depth + 1, disks);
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

} // namespace platform
