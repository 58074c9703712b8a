/*
 * Ejects volumes through coroutines that work on their own copy of the volume and change the
 * stored record by id through updateVolume. Slow work runs in detached tasks. After each such wait
 * the monitor is tested through a QPointer, because it may have been destroyed meanwhile.
 * confirmAndEject, ejectAllExternalVolumes and cleanAndEjectSelected all lead into ejectVolume;
 * forceReleaseAndEject has its own road, as it must end the blocking process first. Once the busy
 * id is set, every path that ends with the monitor alive clears it again.
 */
#include "monitor/DiskMonitorService.h"

#include "core/concurrency/Detached.h"
#include "monitor/EjectTexts.h"
#include "monitor/EjectUnmountWorker.h"
#include "core/concurrency/Scheduler.h"
#include "core/settings/AppSettings.h"
#include "platform/ModalAlert.h"
#include "platform/VolumePaths.h"
#include "platform/Workspace.h"
#include "services/blocker/ProcessBlockerService.h"
#include "services/ghost/GhostCleanerService.h"

// The eject operations: the question before one volume goes, the eject itself (leftover
// files first when asked, then the unmount road of the volume's kind), the release of a
// volume another program keeps busy, and ejecting every drive. Each reports through a toast
// and, for the outcome of an eject, a notch banner; none fails towards its caller.
//
// Every awaited task is a named local: GCC 12 destroys a temporary inside a co_await
// expression twice, which would free what it captured.

namespace {

using namespace std::chrono_literals;

constexpr auto demoBlockerDelay = 300ms;
constexpr auto demoEjectDelay = 400ms;
constexpr auto demoForceReleaseDelay = 450ms;
constexpr int cleanMaxDepth = 2;
constexpr double cleanBudgetOnShareSeconds = 1.5;
constexpr double cleanBudgetSeconds = 3.0;

AppLanguage language()
{
    return AppSettings::shared().language();
}

void showSuccessReport(DiskMonitorService& monitor, const QString& name, qint64 cleanedCount)
{
    const auto report = eject_texts::successReport(language(), name, cleanedCount);
    monitor.showToast(report.toast);
    monitor.announcer().showStatusBanner(report.eventLabel, report.title, report.subtitle, true);
}

// The record keeps the blocker until the next scan replaces it, so the surfaces can offer
// to end that process. A lookup that found nobody leaves an earlier blocker in place.
void showFailureReport(DiskMonitorService& monitor, const DiskVolume& volume,
                       const std::optional<BlockingProcessInfo>& blocker)
{
    if (blocker)
        monitor.updateVolume(volume.id(), [&blocker](DiskVolume& stored) { stored.blockingProcess = blocker; });
    // Only the app name reaches the text; std::nullopt stands for a busy volume whose user was not
    // found.
    const auto report = eject_texts::failureReport(
        language(), volume.name, blocker ? std::optional<QString>(blocker->appName) : std::nullopt);
    monitor.showToast(report.toast, ToastKind::warning);
    monitor.announcer().showStatusBanner(report.eventLabel, report.title, report.subtitle, false);
}

// Two signs are enough on their own: the path was registered by a read/write mount, or it lies
// under the temporary mount root. The second still catches a mount that the map does not hold.
bool isFuseMountPath(const DiskMonitorService& monitor, const QString& mountPath)
{
    return monitor.customNTFSBSDByMountPath().contains(mountPath)
        || mountPath.startsWith(platform::temporaryMountRootPrefix());
}

// Collects what the worker needs before the work is detached, so the worker reads a copy and not
// the monitor's map from another thread.
eject_worker::UnmountRequest unmountRequestFor(const DiskMonitorService& monitor, const DiskVolume& volume,
                                               const QString& mountPath)
{
    return {.isNetworkShare = volume.isNetworkShare,
            .mountPath = mountPath,
            .isFuseMount = isFuseMountPath(monitor, mountPath),
            .bsdName = volume.bsdName};
}

} // namespace

QCoro::Task<> DiskMonitorService::confirmAndEject(DiskVolume volume, bool cleanGhostFirst)
{
    // Picks the wording only. A read-only volume gets the plain question even with leftovers
    // counted, since nothing can be deleted from it.
    const bool cleanWording = cleanGhostFirst && volume.isWritable() && volume.ghostFilesCount > 0;
    platform::Workspace::shared()->activateApplication();
    const auto answer = platform::ModalAlert::shared()->runModal(
        eject_texts::confirmEjectAlert(language(), volume.name, cleanWording, volume.ghostFilesCount));
    // Any other answer ends here, before ejectVolume has marked the volume busy.
    if (answer != eject_texts::confirmEjectButton)
        co_return;
    // The caller's flag, not the wording: a share without counted leftovers is still cleaned.
    auto eject = ejectVolume(std::move(volume), cleanGhostFirst);
    co_await std::move(eject);
}

// Runs in a fixed order: leftovers are deleted while the volume is still mounted, then it is
// unmounted, then the outcome is reported. The volume is taken by value because the coroutine goes
// on after the caller's own object may be gone.
QCoro::Task<> DiskMonitorService::ejectVolume(DiskVolume volume, bool cleanGhostFirst)
{
    const QPointer<DiskMonitorService> self(this);
    const QString id = volume.id();
    setIsBusyVolumeID(id);

    // The sample drive refuses the first eject and gets a blocker on its record. A later call with
    // a copy of that record skips this branch and reaches the pretended eject below.
    if (volume.isDemo && id == eject_texts::demoBusyVolumeID && !volume.blockingProcess) {
        auto pause = clock().sleep(demoBlockerDelay);
        co_await std::move(pause);
        if (!self)
            co_return;
        const auto blocker = eject_texts::demoBlocker(language(), volume.mountPoint);
        updateVolume(id, [&blocker](DiskVolume& stored) { stored.blockingProcess = blocker; });
        showToast(eject_texts::demoBusyToast(language()));
        setIsBusyVolumeID(std::nullopt);
        co_return;
    }

    // A share is cleaned even with a count of 0, as its leftovers may not have been counted. With
    // the flag set, a writable share with 0 gives true, a writable local drive with 0 gives false,
    // and a read-only volume gives false whatever its count.
    const bool cleanFirst =
        cleanGhostFirst && volume.isWritable() && (volume.ghostFilesCount > 0 || volume.isNetworkShare);
    qint64 cleaned = 0;

    if (volume.isDemo) {
        auto pause = clock().sleep(demoEjectDelay);
        co_await std::move(pause);
        if (!self)
            co_return;
        updateVolume(id, [](DiskVolume& stored) {
            stored.mountState = VolumeMountState::unmounted;
            stored.mountPoint = std::nullopt;
            stored.blockingProcess = std::nullopt;
            stored.ghostFilesCount = 0;
            stored.ghostFilesBytes = 0;
        });
        // The local copy still holds the count from before the eject; the stored record was just
        // set to 0.
        showSuccessReport(*this, volume.name, cleanFirst ? volume.ghostFilesCount : 0);
        setIsBusyVolumeID(std::nullopt);
        co_return;
    }

    if (cleanFirst && volume.mountPoint) {
        const QString path = *volume.mountPoint;
        // A share gets half the time of a local drive, 1.5 seconds against 3, before the unmount
        // goes ahead.
        const double budget = volume.isNetworkShare ? cleanBudgetOnShareSeconds : cleanBudgetSeconds;
        auto clean = runDetached(
            [path, budget] { return GhostCleanerService::shared().cleanVolume(path, cleanMaxDepth, budget); });
        const auto result = co_await std::move(clean);
        if (!self)
            co_return;
        cleaned = result.deletedCount;
    }

    // Without a mount point there is nothing to unmount, so this counts as a success. The cleaning
    // above was skipped too, so the reported count is 0.
    if (!volume.mountPoint) {
        showSuccessReport(*this, volume.name, cleaned);
        setIsBusyVolumeID(std::nullopt);
        co_return;
    }

    const QString mountPath = *volume.mountPoint;
    const auto request = unmountRequestFor(*this, volume, mountPath);
    auto unmount = runDetached([request] { return eject_worker::unmountVolume(request); });
    const auto outcome = co_await std::move(unmount);
    if (!self)
        co_return;

    if (outcome.ejected) {
        // Dropped only after a successful unmount. A leftover entry would make isFuseMountPath
        // take a later mount at the same path for a FUSE mount.
        removeCustomNTFSBSD(mountPath);
        // A real eject leaves the record to this rescan, where the demo branch edits it by hand.
        refreshPhysicalVolumes();
        showSuccessReport(*this, volume.name, cleaned);
    } else {
        // No rescan: the record keeps the blocker until the next scan replaces it.
        showFailureReport(*this, volume, outcome.blocker);
    }
    setIsBusyVolumeID(std::nullopt);
}

// Ends the process named on the passed volume, waits for it to let go, then unmounts. Without a
// blocker it returns silently, before the busy id is touched.
QCoro::Task<> DiskMonitorService::forceReleaseAndEject(DiskVolume volume)
{
    if (!volume.blockingProcess)
        co_return;
    const QPointer<DiskMonitorService> self(this);
    const QString id = volume.id();
    const BlockingProcessInfo blocker = *volume.blockingProcess;
    setIsBusyVolumeID(id);

    if (volume.isDemo) {
        // Nothing real to end or unmount: the demo drive only pretends.
        auto pause = clock().sleep(demoForceReleaseDelay);
        co_await std::move(pause);
        if (!self)
            co_return;
    } else {
        // An empty path means the volume is not mounted: the process is still ended, but the wait
        // and the unmount are skipped and control goes straight to the record update.
        const QString mountPath = volume.mountPoint.value_or(QString());
        auto release = runDetached([blocker, mountPath] {
            if (ProcessBlockerService::shared().terminateBlockingProcess(blocker, mountPath) && !mountPath.isEmpty())
                eject_worker::waitUntilReleased(blocker.pid, mountPath, eject_worker::releaseWaitLimit);
            // Nobody reads this value. The unmount is tried even when the process could not be
            // ended, and its outcome decides what is reported.
            return true;
        });
        co_await std::move(release);
        if (!self)
            co_return;
        if (!mountPath.isEmpty()) {
            const auto request = unmountRequestFor(*this, volume, mountPath);
            auto unmount = runDetached([request] { return eject_worker::unmountVolume(request); });
            const auto outcome = co_await std::move(unmount);
            if (!self)
                co_return;
            if (!outcome.ejected) {
                // Names whoever holds the volume now, which need not be the process just ended.
                showFailureReport(*this, volume, outcome.blocker);
                setIsBusyVolumeID(std::nullopt);
                co_return;
            }
            removeCustomNTFSBSD(mountPath);
        }
    }

    const bool leftoversGone = AppSettings::shared().autoCleanGhostOnEject();
    // No rescan runs on this road, so the record is brought to the unmounted state here.
    updateVolume(id, [leftoversGone](DiskVolume& stored) {
        stored.blockingProcess = std::nullopt;
        if (leftoversGone) {
            stored.ghostFilesCount = 0;
            stored.ghostFilesBytes = 0;
        }
        stored.mountState = VolumeMountState::unmounted;
        stored.mountPoint = std::nullopt;
    });
    // Uses the copy of the blocker taken at the start, as the record no longer has one.
    showToast(eject_texts::forceReleaseToast(language(), blocker.appName, volume.name));
    setIsBusyVolumeID(std::nullopt);
}

QCoro::Task<> DiskMonitorService::ejectAllExternalVolumes(std::optional<bool> cleanGhostFirst)
{
    const QPointer<DiskMonitorService> self(this);
    // A separate list, because each successful eject rescans the volumes while this loop is still
    // running.
    QList<DiskVolume> mounted;
    for (const auto& volume : ejectableVolumes())
        if (volume.isMounted())
            mounted.append(volume);
    // An explicit false wins over the setting; only std::nullopt falls back to it.
    const bool clean = cleanGhostFirst.value_or(AppSettings::shared().autoCleanGhostOnEject());
    // One volume at a time, since the busy slot holds a single id. A failed eject reports itself
    // and the loop goes on to the next.
    for (const auto& volume : mounted) {
        if (!self)
            co_return;
        auto eject = ejectVolume(volume, clean);
        co_await std::move(eject);
    }
}

// Asks through the notch panel only when there is something to clean and the panel is enabled;
// otherwise it ejects at once and lets the setting decide about cleaning.
QCoro::Task<> DiskMonitorService::requestEjectAll()
{
    QList<DiskVolume> mounted;
    qint64 leftovers = 0;
    for (const auto& volume : ejectableVolumes()) {
        if (!volume.isMounted())
            continue;
        mounted.append(volume);
        // Leftovers on a read-only volume cannot be deleted, so they must not cause the question.
        // A writable drive with 3 and a read-only one with 5 give 3.
        if (volume.isWritable())
            leftovers += volume.ghostFilesCount;
    }
    if (leftovers > 0 && AppSettings::shared().notchHUDEnabled()) {
        // The panel's answer comes back as a call of ejectAllExternalVolumes.
        announcer().showEjectConfirm(mounted, leftovers, this);
        co_return;
    }
    auto ejectAll = ejectAllExternalVolumes(std::nullopt);
    co_await std::move(ejectAll);
}

QCoro::Task<> DiskMonitorService::cleanAndEjectSelected()
{
    const auto selected = selectedVolume();
    if (!selected || !selected->isExternal || !selected->isMounted())
        co_return;
    // The count alone sets the flag, so a selected share with no counted leftovers is ejected
    // without cleaning.
    auto eject = ejectVolume(*selected, selected->ghostFilesCount > 0);
    co_await std::move(eject);
}
