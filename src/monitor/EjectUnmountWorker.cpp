#include "monitor/EjectUnmountWorker.h"

#include "core/shell/ShellQuote.h"
#include "platform/DeviceEjector.h"
#include "platform/MountTable.h"
#include "platform/ProcessInspector.h"
#include "platform/ProcessRunner.h"
#include "platform/ToolTable.h"
#include "platform/VolumePaths.h"
#include "services/blocker/ProcessBlockerService.h"
#include "services/diskutility/DiskUtilityService.h"

#include <QDir>
#include <QThread>

#include <algorithm>

namespace eject_worker {

namespace {

bool isFuseType(const QString& type)
{
    return type == QLatin1String("fuse") || type == QLatin1String("fuseblk") || type.startsWith(QLatin1String("fuse."));
}

bool diskUtility(const QStringList& arguments)
{
    return runQuick(platform::ToolTable::shared()->diskutil, arguments, diskUtilityTimeout);
}

bool plainUnmount(const QString& path)
{
    return runQuick(platform::ToolTable::shared()->umount, {path}, unmountTimeout);
}

bool workspaceEject(const QString& path)
{
    return platform::DeviceEjector::shared()->unmountAndEjectDevice(path);
}

bool administratorUnmount(const QString& path)
{
    const auto entry = platform::MountTable::shared()->entryAt(path);
    const bool force = !(entry && isFuseType(entry->fileSystemType));
    return DiskUtilityService::shared().runWithAdminPrivileges(
        administratorUnmountCommand(platform::ToolTable::shared()->umount, path, force));
}

UnmountOutcome notEjected(const QString& path)
{
    return {.ejected = false,
            .blocker = ProcessBlockerService::shared().findBlockingProcess(path, blockerLookupTimeoutSeconds)};
}

UnmountOutcome ejected()
{
    return {.ejected = true, .blocker = std::nullopt};
}

UnmountOutcome unmountNetworkShare(const QString& path)
{
    const bool done = diskUtility({QStringLiteral("unmount"), path}) || plainUnmount(path)
        || diskUtility({QStringLiteral("unmount"), QStringLiteral("force"), path}) || workspaceEject(path)
        || administratorUnmount(path);
    return done ? ejected() : notEjected(path);
}

UnmountOutcome unmountFuseMount(const QString& path, const QString& bsdName)
{
    const bool done = plainUnmount(path) || diskUtility({QStringLiteral("unmount"), QStringLiteral("force"), path})
        || administratorUnmount(path);
    if (!done)
        return notEjected(path);
    // Only an empty folder goes: after the unmount the folder is empty, and should anything
    // be in it after all, it is a user's data and not ours to remove.
    if (path.startsWith(platform::temporaryMountRootPrefix()))
        QDir().rmdir(path);
    if (!bsdName.isEmpty())
        runQuick(platform::ToolTable::shared()->diskutil,
                 {QStringLiteral("eject"), platform::deviceNodePath(bsdName)}, deviceEjectTimeout);
    return ejected();
}

UnmountOutcome unmountOtherVolume(const QString& path)
{
    const bool done = workspaceEject(path) || diskUtility({QStringLiteral("unmount"), path}) || administratorUnmount(path);
    return done ? ejected() : notEjected(path);
}

} // namespace

UnmountOutcome unmountVolume(const UnmountRequest& request)
{
    if (request.isNetworkShare)
        return unmountNetworkShare(request.mountPath);
    if (request.isFuseMount)
        return unmountFuseMount(request.mountPath, request.bsdName);
    return unmountOtherVolume(request.mountPath);
}

QString administratorUnmountCommand(const QString& umountPath, const QString& mountPath, bool force)
{
    return shellQuote(umountPath) + (force ? QStringLiteral(" -f ") : QStringLiteral(" ")) + shellQuote(mountPath);
}

bool runQuick(const QString& program, const QStringList& arguments, std::chrono::milliseconds timeout)
{
    return platform::ProcessRunner::shared()->run({.program = program, .arguments = arguments, .timeout = timeout}).succeeded();
}

void waitUntilReleased(qint32 pid, const QString& mountPath, std::chrono::milliseconds limit)
{
    constexpr std::chrono::milliseconds step{50};
    const auto inspector = platform::ProcessInspector::shared();
    for (std::chrono::milliseconds waited{0}; waited < limit; waited += step) {
        const auto held = inspector->heldPaths(pid);
        if (!held)
            return; // ended
        if (std::none_of(held->begin(), held->end(), [&](const QString& p) { return platform::isPathAtOrBelow(p, mountPath); }))
            return;
        QThread::msleep(static_cast<unsigned long>(step.count()));
    }
}

} // namespace eject_worker
