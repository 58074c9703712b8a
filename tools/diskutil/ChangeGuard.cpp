/*
 * Decides whether a device may be changed, takes its mounts down before the change and mounts it
 * again afterwards. The device is looked up afresh from its node and tested against the system's
 * disks and its holders. Taking it down returns what was mounted and whether it was read-only,
 * which a caller can pass on when bringing it up again.
 */
#include "ChangeGuard.h"

#include "ToolSupport.h"
#include "UnmountSteps.h"

#include "platform/linux/FileSystemUsers.h"

#include <QThread>

namespace diskutil {

namespace {

// 100 checks with 30 ms between them give other programs about three seconds to let go of the
// device.
constexpr int kReleaseChecks = 100;
constexpr unsigned long kReleaseCheckIntervalMs = 30;

} // namespace

std::optional<QString> refusalToChange(const BlockDevice& device, const QString& action,
                                       const platform::BlockTopology& topology, const QStringList& holders)
{
    // This has to come first: with an incomplete topology, a device not found on a system disk
    // could still be on one.
    if (!topology.isComplete)
        return QStringLiteral("refusing to %1 %2: the disks that carry the running system cannot all be found")
            .arg(action, device.node);
    if (platform::isOnSystemDisk(topology, device.kernelName))
        return QStringLiteral("refusing to %1 %2: it is on a disk that carries the running system")
            .arg(action, device.node);
    if (!holders.isEmpty())
        return QStringLiteral("refusing to %1 %2: it is in use by %3")
            .arg(action, device.node, holders.join(QStringLiteral(", ")));
    return std::nullopt;
}

std::variant<BlockDevice, QString> deviceSafeToChange(const QString& node, const QString& action)
{
    const auto found = findBlockDevice(node);
    if (const auto* why = std::get_if<QString>(&found))
        return *why;
    const auto& device = std::get<BlockDevice>(found);
    if (auto refusal = refusalToChange(device, action, platform::BlockTopologySource::shared()->topology(),
                                       holdersOf(device.kernelName)))
        return *refusal;
    return device;
}

std::variant<TakenDown, ToolOutcome> takeDown(const BlockDevice& device)
{
    TakenDown state;
    state.mountPoints = mountPointsOf(device, platform::MountTable::shared()->entries());
    // The list starts with the most recent mount, so its mode is the one remembered. With no
    // mount, or no entry found for it, the flag stays false.
    if (!state.mountPoints.isEmpty())
        if (const auto entry = mountAt(state.mountPoints.first()))
            state.wasReadOnly = entry->readOnly;
    // The latest mount goes first, so one that lies inside an earlier mount is gone before its
    // parent's turn.
    for (const QString& mountPoint : state.mountPoints) {
        const ToolOutcome outcome = unmountMountPoint(mountPoint, false, device);
        if (!outcome.succeeded)
            return outcome;
    }
    // An unmount can return while a FUSE driver process still has the device open, so success is
    // reported only once no holder is left.
    for (int check = 0; check < kReleaseChecks; ++check) {
        if (platform::processesHoldingBlockDevice(device.deviceNumber).isEmpty())
            return state;
        QThread::msleep(kReleaseCheckIntervalMs);
    }
    return ToolOutcome::failed(QStringLiteral("%1 is still open in another program").arg(device.node));
}

ToolOutcome bringUp(const BlockDevice& device, bool readOnly)
{
    return run(MountCommand{.node = device.node, .readOnly = readOnly});
}

} // namespace diskutil
