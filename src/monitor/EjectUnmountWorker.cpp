/*
 * Unmounts a volume by trying a series of tools until one succeeds, with the series chosen by the
 * kind of volume. unmountVolume picks the road, and runSteps walks it, checking before each step
 * that the mount at the path still belongs to the volume. When the steps fail, notEjected looks
 * for the process that holds the volume, so the caller can name it. The calls wait for external
 * tools and therefore block; EjectOperations runs them detached. The administrator step stands
 * last on each road, after the steps that need no extra rights.
 */
#include "monitor/EjectUnmountWorker.h"

#include "core/shell/ShellQuote.h"
#include "monitor/MonitorLog.h"
#include "platform/DeviceEjector.h"
#include "platform/MountTable.h"
#include "platform/ProcessInspector.h"
#include "platform/ProcessRunner.h"
#include "platform/ToolTable.h"
#include "platform/VolumePaths.h"
#include "services/blocker/ProcessBlockerService.h"
#include "services/diskutility/DiskUtilityService.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <functional>

namespace eject_worker {

namespace {

// The dot in the prefix matters: "fuse.sshfs" is accepted, while "fusectl", the kernel's control
// file system, is not.
bool isFuseType(const QString& type)
{
    return type == QLatin1String("fuse") || type == QLatin1String("fuseblk") || type.startsWith(QLatin1String("fuse."));
}

// Why a tool of the road did not succeed, in words for the log.
QString failureReason(const platform::ProcessResult& result)
{
    // The exit status is looked at last, because it says nothing about a tool that never started
    // or was cut off by the timeout.
    if (!result.started)
        return QStringLiteral("could not start");
    if (result.timedOut)
        return QStringLiteral("timed out");
    return QStringLiteral("exit status %1").arg(result.exitStatus);
}

// Runs one step of the road and logs it with its outcome.
bool runStep(const char* step, const QString& program, const QStringList& arguments, std::chrono::milliseconds timeout)
{
    qCDebug(lcMonitor) << "eject step" << step << "tried:" << program << arguments;
    const auto result =
        platform::ProcessRunner::shared()->run({.program = program, .arguments = arguments, .timeout = timeout});
    if (result.succeeded())
        qCInfo(lcMonitor) << "eject step" << step << "succeeded";
    else
        qCInfo(lcMonitor).noquote() << "eject step" << step << "failed:" << failureReason(result);
    return result.succeeded();
}

// Shares one time limit among the disk utility steps; the step name serves only the log.
bool diskUtility(const char* step, const QStringList& arguments)
{
    return runStep(step, platform::ToolTable::shared()->diskutil, arguments, diskUtilityTimeout);
}

bool plainUnmount(const QString& path)
{
    return runStep("plain unmount", platform::ToolTable::shared()->umount, {path}, unmountTimeout);
}

// Goes through the platform's ejector and not through runStep, so it writes its own log line.
bool workspaceEject(const QString& path)
{
    const bool done = platform::DeviceEjector::shared()->unmountAndEjectDevice(path);
    qCInfo(lcMonitor) << "eject step device eject" << (done ? "succeeded" : "failed: the device could not be released");
    return done;
}

bool administratorUnmount(const QString& path)
{
    const auto entry = platform::MountTable::shared()->entryAt(path);
    // A FUSE mount is unmounted without force. A path that is missing from the mount table counts
    // as not FUSE: "fuseblk" gives false, "exfat" or no entry gives true.
    const bool force = !(entry && isFuseType(entry->fileSystemType));
    // The command only: the password never passes through here.
    const bool done = DiskUtilityService::shared().runWithAdminPrivileges(
        administratorUnmountCommand(platform::ToolTable::shared()->umount, path, force));
    if (done)
        qCInfo(lcMonitor) << "eject step administrator unmount succeeded" << (force ? "(forced)" : "");
    else
        qCInfo(lcMonitor) << "eject step administrator unmount failed" << (force ? "(forced)" : "")
                          << "- refused, cancelled or the volume is still busy";
    return done;
}

// "umount <path>" takes whatever is mounted on top there. A mount of another device that
// came over the folder meanwhile (a second drive of the same name) is not this volume's to
// take down: nothing is unmounted then.
bool isAnotherDevicesMount(const UnmountRequest& request)
{
    // A share has no device node, and without a device name there is nothing to compare the mount
    // with.
    if (request.isNetworkShare || request.bsdName.isEmpty())
        return false;
    const auto entry = platform::MountTable::shared()->entryAt(request.mountPath);
    if (!entry || !platform::isDeviceNodePath(entry->source))
        return false; // nothing there, or a mount that names no device: nothing to compare
    const QString node = platform::deviceNodePath(request.bsdName);
    // Equal names settle it without touching the file system; only differing ones need their links
    // resolved.
    if (entry->source == node)
        return false;
    // Both sides are resolved, so a link to /dev/sdb1 and /dev/sdb1 itself count as the same
    // device. canonicalFilePath is empty for a node that no longer exists: the volume's device is
    // gone, and the mount found there is taken as another's.
    const QString ours = QFileInfo(node).canonicalFilePath();
    const bool another = ours.isEmpty() || QFileInfo(entry->source).canonicalFilePath() != ours;
    if (another)
        qCInfo(lcMonitor) << "eject stopped: the mount at" << request.mountPath << "is now" << entry->source
                          << "and not" << node;
    return another;
}

// Runs the steps in order until one unmounts the volume; before each, the mount at the path
// must still be the volume's.
bool runSteps(const UnmountRequest& request, std::initializer_list<std::function<bool()>> steps)
{
    // The check is repeated for every step because a failed step can take up to its timeout, long
    // enough for another drive to be mounted at the path.
    for (const auto& step : steps) {
        if (isAnotherDevicesMount(request))
            return false;
        if (step())
            return true;
    }
    return false;
}

UnmountOutcome notEjected(const QString& path)
{
    // The lookup has its own time limit and may find nobody; the outcome then carries no blocker
    // and the user reads the general "busy" text.
    const auto blocker = ProcessBlockerService::shared().findBlockingProcess(path, blockerLookupTimeoutSeconds);
    if (blocker)
        qCInfo(lcMonitor) << "every eject step failed; the volume is held by" << blocker->appName << "pid" << blocker->pid;
    else
        qCInfo(lcMonitor) << "every eject step failed; no process holding the volume was found";
    return {.ejected = false, .blocker = blocker};
}

UnmountOutcome ejected()
{
    return {.ejected = true, .blocker = std::nullopt};
}

UnmountOutcome unmountNetworkShare(const UnmountRequest& request)
{
    if (isAnotherDevicesMount(request))
        return {.ejected = false};
    const QString& path = request.mountPath;
    // Ordinary unmounts come first, then the forced one, then the device eject and at last
    // administrator rights. The lambdas capture by reference, which holds because runSteps calls
    // them before it returns.
    const bool done = runSteps(request, {[&] { return diskUtility("disk utility unmount", {QStringLiteral("unmount"), path}); },
                                         [&] { return plainUnmount(path); },
                                         [&] {
                                             return diskUtility("disk utility forced unmount",
                                                                {QStringLiteral("unmount"), QStringLiteral("force"), path});
                                         },
                                         [&] { return workspaceEject(path); },
                                         [&] { return administratorUnmount(path); }});
    return done ? ejected() : notEjected(path);
}

// Starts with the plain unmount and has no device eject among its steps; the device is ejected
// separately once the mount is down.
UnmountOutcome unmountFuseMount(const UnmountRequest& request)
{
    if (isAnotherDevicesMount(request))
        return {.ejected = false};
    const QString& path = request.mountPath;
    const QString& bsdName = request.bsdName;
    const bool done = runSteps(request, {[&] { return plainUnmount(path); },
                                         [&] {
                                             return diskUtility("disk utility forced unmount",
                                                                {QStringLiteral("unmount"), QStringLiteral("force"), path});
                                         },
                                         [&] { return administratorUnmount(path); }});
    // Leaves before the cleanup below, so the mount folder and the device are not touched while
    // the volume may still be mounted.
    if (!done)
        return notEjected(path);
    // The engine made this folder (in the temporary root or the volumes folder); only an
    // empty one goes: should anything be in it after all, it is a user's data.
    platform::removeEmptyMountFolder(path);
    // The volume is off already; a device that will not eject only stays visible.
    if (!bsdName.isEmpty())
        runStep("device eject after the engine unmount", platform::ToolTable::shared()->diskutil,
                {QStringLiteral("eject"), platform::deviceNodePath(bsdName)}, deviceEjectTimeout);
    return ejected();
}

UnmountOutcome unmountOtherVolume(const UnmountRequest& request)
{
    // Returns without a blocker lookup: whoever holds files at this path is using the other
    // device's mount, not this volume.
    if (isAnotherDevicesMount(request))
        return {.ejected = false};
    const QString& path = request.mountPath;
    // The device eject leads here because it unmounts and releases the drive in one go; the later
    // steps only unmount.
    const bool done = runSteps(request, {[&] { return workspaceEject(path); },
                                         [&] { return diskUtility("disk utility unmount", {QStringLiteral("unmount"), path}); },
                                         [&] { return administratorUnmount(path); }});
    return done ? ejected() : notEjected(path);
}

} // namespace

UnmountOutcome unmountVolume(const UnmountRequest& request)
{
    qCInfo(lcMonitor) << "unmounting" << request.mountPath << "by the road of"
                      << (request.isNetworkShare ? "a network share" : request.isFuseMount ? "an engine mount" : "a drive");
    // The share test comes first, so a share whose path also looks like an engine mount still
    // takes the share road.
    if (request.isNetworkShare)
        return unmountNetworkShare(request);
    if (request.isFuseMount)
        return unmountFuseMount(request);
    return unmountOtherVolume(request);
}

QString administratorUnmountCommand(const QString& umountPath, const QString& mountPath, bool force)
{
    // Both paths are quoted because the command is a single shell string: without it a mount path
    // such as "/media/My Disk" would be split into two arguments.
    return shellQuote(umountPath) + (force ? QStringLiteral(" -f ") : QStringLiteral(" ")) + shellQuote(mountPath);
}

// Unlike runStep, this writes no log line; a start failure, a timeout and a bad exit status all
// come back as false.
bool runQuick(const QString& program, const QStringList& arguments, std::chrono::milliseconds timeout)
{
    return platform::ProcessRunner::shared()->run({.program = program, .arguments = arguments, .timeout = timeout}).succeeded();
}

// Polls until the process has ended or holds nothing at or below the mount path. It returns no
// result, so after the limit the caller goes on to the unmount either way.
void waitUntilReleased(qint32 pid, const QString& mountPath, std::chrono::milliseconds limit)
{
    constexpr std::chrono::milliseconds step{50};
    const auto inspector = platform::ProcessInspector::shared();
    // Only the sleeps are counted, not the time the lookups take. A limit of 200 ms gives four
    // looks, at 0, 50, 100 and 150, and at least 200 ms of waiting.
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
