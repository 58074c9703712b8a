#include "BlockDevice.h"
#include "DiskUtilOperations.h"
#include "ToolSupport.h"

#include "platform/ToolTable.h"

#include <QDir>
#include <QFileInfo>

namespace diskutil {

namespace {

ToolOutcome unmountOne(const QString& mountPoint, bool force)
{
    const auto tools = platform::ToolTable::shared();
    const auto entry = mountAt(mountPoint);
    ToolRun run = runTool(tools->umount, {mountPoint});
    if (!run.succeeded() && force && entry && !isFuseType(entry->fileSystemType))
        run = runTool(tools->umount, {QStringLiteral("-f"), mountPoint});
    if (!run.succeeded())
        return ToolOutcome::failed(QStringLiteral("unmount of %1 failed: %2").arg(mountPoint, run.firstLine));
    removeMountFolder(mountPoint);
    return ToolOutcome::done();
}

} // namespace

ToolOutcome run(const UnmountCommand& command)
{
    QStringList mountPoints;
    if (command.target.startsWith(QLatin1String("/dev/"))) {
        const auto found = findBlockDevice(command.target);
        if (const auto* why = std::get_if<QString>(&found))
            return ToolOutcome::failed(*why);
        const auto& device = std::get<BlockDevice>(found);
        mountPoints = mountPointsOf(device, platform::MountTable::shared()->entries());
        if (mountPoints.isEmpty())
            return ToolOutcome::failed(QStringLiteral("%1 is not mounted").arg(command.target));
    } else {
        // A dead FUSE mount cannot be resolved; its path is taken as written.
        const QString absolute = QFileInfo(command.target).absoluteFilePath();
        const QString canonical = QFileInfo(absolute).canonicalFilePath();
        const QString path = canonical.isEmpty() ? QDir::cleanPath(absolute) : canonical;
        if (!mountAt(path))
            return ToolOutcome::failed(QStringLiteral("%1 is not a mount point").arg(command.target));
        mountPoints = {path};
    }
    for (const auto& mountPoint : mountPoints) {
        const auto outcome = unmountOne(mountPoint, command.force);
        if (!outcome.succeeded)
            return outcome;
    }
    return ToolOutcome::done();
}

ToolOutcome runCommand(const Command& command)
{
    return std::visit([](const auto& c) { return run(c); }, command);
}

} // namespace diskutil
