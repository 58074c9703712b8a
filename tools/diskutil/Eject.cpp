#include "BlockDevice.h"
#include "DiskUtilOperations.h"
#include "ToolSupport.h"

#include "platform/ToolTable.h"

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

ToolOutcome powerOff(const QString& diskName)
{
    const QString node = QStringLiteral("/dev/") + diskName;
    flush(node);
    if (diskName.startsWith(QLatin1String("loop"))) {
        const ToolRun run = runTool(platform::ToolTable::shared()->losetup, {QStringLiteral("-d"), node});
        if (!run.succeeded())
            return ToolOutcome::failed(QStringLiteral("detaching %1 failed: %2").arg(node, run.firstLine));
        return ToolOutcome::done();
    }
    QFile remove(QStringLiteral("/sys/block/") + diskName + QStringLiteral("/device/delete"));
    if (!remove.exists())
        return ToolOutcome::failed(QStringLiteral("%1 was unmounted but cannot be powered off").arg(node));
    if (!remove.open(QIODevice::WriteOnly) || remove.write("1") != 1 || !remove.flush())
        return ToolOutcome::failed(
            QStringLiteral("%1 was unmounted but powering it off failed: %2").arg(node, remove.errorString()));
    return ToolOutcome::done();
}

} // namespace

ToolOutcome run(const EjectCommand& command)
{
    const auto found = findBlockDevice(command.node);
    if (const auto* why = std::get_if<QString>(&found))
        return ToolOutcome::failed(*why);
    const QString disk = std::get<BlockDevice>(found).diskName;

    // Everything on the disk goes: the disk itself and each of its partitions. A device
    // something else is built on (a mapped or RAID volume) or that holds active swap would
    // pull the floor from under it, so the disk is refused as a whole.
    QList<BlockDevice> members;
    for (const auto& name : QStringList{disk} + partitionsOf(disk)) {
        const auto member = findBlockDevice(QStringLiteral("/dev/") + name);
        if (const auto* device = std::get_if<BlockDevice>(&member))
            members.append(*device);
    }
    for (const auto& member : members) {
        if (const QStringList holders = holdersOf(member.kernelName); !holders.isEmpty())
            return ToolOutcome::failed(
                QStringLiteral("%1 is in use by %2").arg(member.node, holders.join(QStringLiteral(", "))));
        if (isActiveSwap(member))
            return ToolOutcome::failed(QStringLiteral("%1 is in use as swap").arg(member.node));
    }

    const auto entries = platform::MountTable::shared()->entries();
    for (const auto& member : members)
        for (const auto& mountPoint : mountPointsOf(member, entries)) {
            const auto outcome = run(UnmountCommand{.target = mountPoint});
            if (!outcome.succeeded)
                return outcome;
        }
    return powerOff(disk);
}

} // namespace diskutil
