/*
 * Finds who keeps a volume busy by running the open-files lister on the mount point and parsing
 * its output, then gives the process a readable name. Ending a blocker is a separate, later call
 * that relies on nothing but the process id, so it looks the process up afresh and checks its open
 * paths before sending a signal.
 */
#include "services/blocker/ProcessBlockerService.h"

#include "platform/ProcessInspector.h"
#include "platform/ProcessRunner.h"
#include "platform/ToolTable.h"
#include "services/blocker/LsofFieldOutput.h"
#include "platform/VolumePaths.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

qint32 ownProcessId()
{
    return static_cast<qint32>(QCoreApplication::applicationPid());
}

std::chrono::milliseconds limitOf(double seconds)
{
    // Written as a negation so that NaN ends up here too.
    if (!(seconds > 0))
        return std::chrono::milliseconds(0);
    // The cap of one day is applied before multiplying, so a huge or infinite value cannot
    // overflow the rounding; 2.5 seconds gives 2500 ms.
    return std::chrono::milliseconds(std::llround(std::min(seconds, 86400.0) * 1000.0));
}

} // namespace

ProcessBlockerService& ProcessBlockerService::shared()
{
    static ProcessBlockerService instance;
    return instance;
}

std::optional<BlockingProcessInfo> ProcessBlockerService::findBlockingProcess(const QString& mountPoint,
                                                                              double timeoutSeconds) const
{
    if (mountPoint.isEmpty() || !QFileInfo::exists(mountPoint))
        return std::nullopt;

    // Field output, numeric addresses and ports (no name look-ups). A UTF-8 locale makes
    // the lister write non-ASCII names as they are instead of as \x escapes, so they can
    // be compared with the mount path.
    const auto result = platform::ProcessRunner::shared()->run(
        {.program = platform::ToolTable::shared()->lsof,
         .arguments = {QStringLiteral("-n"), QStringLiteral("-P"), QStringLiteral("-F"), QStringLiteral("pcn"),
                       QStringLiteral("--"), mountPoint},
         .timeout = limitOf(timeoutSeconds),
         .captureOutput = true,
         .environment = {{QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")}}});
    // Only a failed start ends the search. The exit status is not consulted, so output from a run
    // that was cut short is still parsed.
    if (!result.started)
        return std::nullopt;

    const auto openFile = firstOpenFileOnMount(result.standardOutput, mountPoint, ownProcessId());
    if (!openFile)
        return std::nullopt;
    return BlockingProcessInfo{
        .pid = openFile->pid,
        .appName = resolveFriendlyAppName(openFile->pid, openFile->command.value_or(QStringLiteral("Process"))),
        .openFilePath = openFile->path,
        .bundleIdentifier = std::nullopt,
    };
}

// Prefers the inspector's name; the caller's fallback is the lister's command, or "Process" when
// there was none.
QString ProcessBlockerService::resolveFriendlyAppName(qint32 pid, const QString& fallback) const
{
    const auto identity = platform::ProcessInspector::shared()->identity(pid);
    if (identity && !identity->name.isEmpty())
        return identity->name;
    return fallback;
}

bool ProcessBlockerService::terminateBlockingProcess(const BlockingProcessInfo& blocker,
                                                     const QString& mountPoint) const
{
    // Ids below 1 stand for groups of processes, never for one blocker.
    if (blocker.pid == ownProcessId() || blocker.pid < 1)
        return true;

    // The checks run from here to the signal in one go, to keep the time short in which the id
    // could pass to another process.
    auto inspector = platform::ProcessInspector::shared();
    const auto identity = inspector->identity(blocker.pid);
    if (!identity)
        return true; // it has ended: nothing holds the volume on its behalf any more
    if (identity->isDesktopFileManager())
        return true;

    const auto held = inspector->heldPaths(blocker.pid);
    // Unreadable holdings may just mean that the process ended in between, so it is looked up once
    // more: gone counts as success, still running as failure.
    if (!held)
        return !inspector->identity(blocker.pid).has_value();
    const bool holdsVolume = std::any_of(held->begin(), held->end(), [&mountPoint](const QString& path) {
        return platform::isPathAtOrBelow(path, mountPoint);
    });
    if (!holdsVolume)
        return true;

    if (inspector->sendSignal(blocker.pid, platform::ProcessSignal::terminate))
        return true;
    // Reached only when the first signal could not be delivered. A process that receives the
    // request but ignores it is not forced here, and the call has already returned true.
    if (inspector->sendSignal(blocker.pid, platform::ProcessSignal::kill))
        return true;
    return false;
}
