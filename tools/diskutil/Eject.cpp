#include "BlockDevice.h"
#include "DiskUtilOperations.h"
#include "EjectPlan.h"
#include "ToolSupport.h"
#include "UDisksRoad.h"
#include "UnmountSteps.h"

#include "platform/ToolTable.h"
#include "platform/VolumePaths.h"
#include "platform/linux/FileSystemUsers.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace diskutil {

namespace {

// Writes what the kernel still holds for the disk before it goes away.
void flush(const QString& node)
{
    const int fd = ::open(QFile::encodeName(node).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::ioctl(fd, BLKFLSBUF, 0);
    ::close(fd);
}

// A loop device whose image was detached already: its node stays, its size is 0.
bool isDetachedLoop(const QString& diskName)
{
    QFile size(QStringLiteral("/sys/class/block/") + diskName + QStringLiteral("/size"));
    return diskName.startsWith(QLatin1String("loop")) && size.open(QIODevice::ReadOnly)
        && size.readLine().trimmed().toLongLong() == 0;
}

ToolOutcome powerOff(const QString& diskName)
{
    const QString node = platform::deviceNodePath(diskName);
    flush(node);
    if (diskName.startsWith(QLatin1String("loop"))) {
        const ToolRun run = runTool(platform::ToolTable::shared()->losetup, {QStringLiteral("-d"), node});
        // Detached meanwhile (by its owner, or a second eject): the device is gone, as asked.
        if (!run.succeeded() && !isDetachedLoop(diskName))
            return ToolOutcome::failed(QStringLiteral("detaching %1 failed: %2").arg(node, run.reason()));
        return ToolOutcome::done();
    }
    if (!QFileInfo::exists(QStringLiteral("/sys/class/block/") + diskName))
        return ToolOutcome::done(); // the drive was pulled meanwhile
    QFile remove(QStringLiteral("/sys/block/") + diskName + QStringLiteral("/device/delete"));
    if (!remove.exists())
        return ToolOutcome::failed(QStringLiteral("%1 was unmounted but cannot be powered off").arg(node));
    if (!remove.open(QIODevice::WriteOnly) || remove.write("1") != 1 || !remove.flush())
        return ToolOutcome::failed(
            QStringLiteral("%1 was unmounted but powering it off failed: %2").arg(node, remove.errorString()));
    return ToolOutcome::done();
}

struct GatheredDisk {
    EjectFacts facts;
    QList<BlockDevice> devices; // by member, in the order of facts.members
};

GatheredDisk gather(const QString& diskName)
{
    GatheredDisk disk;
    disk.facts.diskName = diskName;
    disk.facts.topology = platform::BlockTopologySource::shared()->topology();
    const auto entries = platform::MountTable::shared()->entries();
    for (const auto& name : QStringList{diskName} + partitionsOf(diskName)) {
        const auto found = findBlockDevice(platform::deviceNodePath(name));
        const auto* device = std::get_if<BlockDevice>(&found);
        if (!device)
            continue;
        EjectMember member{.kernelName = device->kernelName,
                           .node = device->node,
                           .holders = holdersOf(device->kernelName),
                           .isActiveSwap = isActiveSwap(*device)};
        for (const auto& mountPoint : mountPointsOf(*device, entries))
            member.mounts.append({mountPoint, platform::describeUsers(platform::processesUsingMount(mountPoint))});
        disk.facts.members.append(member);
        disk.devices.append(*device);
    }
    return disk;
}

} // namespace

ToolOutcome run(const EjectCommand& command)
{
    // A device that has gone already (a drive pulled, a loop device detached) is ejected.
    if (platform::isDeviceNodePath(command.node) && !QFileInfo::exists(command.node))
        return ToolOutcome::done(QStringLiteral("%1 is already gone").arg(command.node));
    const auto found = findBlockDevice(command.node);
    if (const auto* why = std::get_if<QString>(&found))
        return ToolOutcome::failed(*why);
    const QString diskName = std::get<BlockDevice>(found).diskName;

    const GatheredDisk disk = gather(diskName);
    const auto planned = planEject(disk.facts);
    if (const auto* refusal = std::get_if<QString>(&planned))
        return ToolOutcome::failed(*refusal);
    const auto& steps = std::get<EjectSteps>(planned);

    // Checked above, but a program may still open a file meanwhile: what was unmounted before
    // such a late failure is mounted again, so the disk is left as it was.
    QList<MountCommand> mountAgain;
    for (const auto& step : steps.unmounts) {
        const auto device = std::find_if(disk.devices.cbegin(), disk.devices.cend(),
                                         [&](const BlockDevice& d) { return d.kernelName == step.kernelName; });
        const auto entry = mountAt(step.mountPoint);
        const auto outcome = unmountMountPoint(step.mountPoint, false, *device);
        if (!outcome.succeeded) {
            for (const auto& again : mountAgain)
                run(again);
            return outcome;
        }
        const MountCommand again{.node = device->node, .readOnly = entry && entry->readOnly};
        if (!mountAgain.contains(again))
            mountAgain.append(again);
    }
    if (const auto outcome = letGoThroughUDisks(steps.diskName))
        return *outcome;
    return powerOff(steps.diskName);
}

} // namespace diskutil
