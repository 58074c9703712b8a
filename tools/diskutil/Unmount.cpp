#include "BlockDevice.h"
#include "DiskUtilOperations.h"
#include "ToolSupport.h"
#include "UDisksRoad.h"
#include "UnmountSteps.h"

#include "platform/ToolTable.h"
#include "platform/VolumePaths.h"
#include "platform/linux/FileSystemUsers.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace diskutil {

namespace {

// A program that only passes through (a directory listing, a thumbnailer) holds a volume for
// a moment: the unmount is tried again for about a second and a half before it counts as busy.
constexpr int kBusyAttempts = 6;
constexpr unsigned long kBusyRetryMs = 250;

ToolOutcome unmountOne(const QString& mountPoint, bool force, const std::optional<BlockDevice>& expected)
{
    const auto tools = platform::ToolTable::shared();
    const auto entry = mountAt(mountPoint);
    // "umount <path>" takes whatever is on top there: another drive mounted over the folder
    // meanwhile must not go in this one's place.
    if (expected && (!entry || !belongsTo(*entry, *expected)))
        return ToolOutcome::failed(
            QStringLiteral("%1 is no longer mounted from %2; nothing was unmounted").arg(mountPoint, expected->node));
    if (const auto outcome = unmountThroughUDisks(mountPoint))
        return *outcome;
    ToolRun run;
    for (int attempt = 0; attempt < kBusyAttempts; ++attempt) {
        if (attempt > 0)
            QThread::msleep(kBusyRetryMs);
        run = runTool(tools->umount, {mountPoint});
        if (run.succeeded() || !isBusyAnswer(run.reason()))
            break;
    }
    if (!run.succeeded() && force && entry && !isFuseType(entry->fileSystemType))
        run = runTool(tools->umount, {QStringLiteral("-f"), mountPoint});
    if (!run.succeeded()) {
        QString why = run.reason();
        if (isBusyAnswer(why))
            if (const auto users = platform::processesUsingMount(mountPoint); !users.isEmpty())
                why += QStringLiteral(" (in use by %1)").arg(platform::describeUsers(users));
        return ToolOutcome::failed(QStringLiteral("unmount of %1 failed: %2").arg(mountPoint, why));
    }
    removeMountFolder(mountPoint);
    return ToolOutcome::done();
}

} // namespace

ToolOutcome unmountMountPoint(const QString& mountPoint, bool force, const std::optional<BlockDevice>& expected)
{
    return unmountOne(mountPoint, force, expected);
}

ToolOutcome run(const UnmountCommand& command)
{
    if (platform::isDeviceNodePath(command.target)) {
        const auto found = findBlockDevice(command.target);
        if (const auto* why = std::get_if<QString>(&found))
            return ToolOutcome::failed(*why);
        const auto& device = std::get<BlockDevice>(found);
        const QStringList mountPoints = mountPointsOf(device, platform::MountTable::shared()->entries());
        if (mountPoints.isEmpty())
            return ToolOutcome::failed(QStringLiteral("%1 is not mounted").arg(command.target));
        for (const auto& mountPoint : mountPoints) {
            const auto outcome = unmountOne(mountPoint, command.force, device);
            if (!outcome.succeeded)
                return outcome;
        }
        return ToolOutcome::done();
    }
    // A dead FUSE mount cannot be resolved; its path is taken as written.
    const QString absolute = QFileInfo(command.target).absoluteFilePath();
    const QString canonical = QFileInfo(absolute).canonicalFilePath();
    const QString path = canonical.isEmpty() ? QDir::cleanPath(absolute) : canonical;
    if (!mountAt(path))
        return ToolOutcome::failed(QStringLiteral("%1 is not a mount point").arg(command.target));
    return unmountOne(path, command.force, std::nullopt);
}

ToolOutcome runCommand(const Command& command)
{
    return std::visit([](const auto& c) { return run(c); }, command);
}

} // namespace diskutil
