/*
 * Runs ejects as coroutines that report through MonitorOperationContext, which gives access to the
 * volume records, the busy marker, toasts and banners. The confirmation, eject-all and the eject
 * of the selection lead to ejectVolume, while the forced release ends the blocking process first
 * and unmounts by itself. Cleaning, ending a process and unmounting go through runDetached, and
 * their results are applied after the co_await. This object may be destroyed while a task is
 * suspended, so a QPointer to it is checked before a member is used again. The busy marker set at
 * the start is cleared on each path that finishes with the object alive.
 */
#include "monitor/EjectOperations.h"

#include "core/concurrency/Detached.h"
#include "core/concurrency/Scheduler.h"
#include "core/settings/AppSettings.h"
#include "monitor/EjectTexts.h"
#include "monitor/EjectUnmountWorker.h"
#include "monitor/MonitorLog.h"
#include "monitor/MonitorOperationContext.h"
#include "monitor/VolumeCatalogue.h"
#include "platform/ModalAlert.h"
#include "platform/VolumePaths.h"
#include "platform/Workspace.h"
#include "services/blocker/ProcessBlockerService.h"
#include "services/ghost/GhostCleanerService.h"

#include <QPointer>

// Every awaited task is a named local: GCC 12 destroys a temporary inside a co_await
// expression twice, which would free what it captured.

namespace {

using namespace std::chrono_literals;

// The demo delays take the place of the work that a demo volume does not need.
constexpr auto demoBlockerDelay = 300ms;
constexpr auto demoEjectDelay = 400ms;
constexpr auto demoForceReleaseDelay = 450ms;
constexpr int cleanMaxDepth = 2;
// Handed to the leftover clean that precedes the unmount; a share gets half of what a drive gets,
// 1.5 against 3 seconds.
constexpr double cleanBudgetOnShareSeconds = 1.5;
constexpr double cleanBudgetSeconds = 3.0;

// Read anew for each message, so a language changed while an eject is suspended already applies to
// its report.
AppLanguage language()
{
    return AppSettings::shared().language();
}

// Either sign is enough: the catalogue lists the exact mount path, or the path lies under the
// temporary mount root. The answer decides which unmount road the worker takes.
bool isFuseMountPath(const VolumeCatalogue& catalogue, const QString& mountPath)
{
    return catalogue.customNTFSBSDByMountPath().contains(mountPath)
        || mountPath.startsWith(platform::temporaryMountRootPrefix());
}

// Gathers all the worker needs as plain values, so the detached work touches neither the catalogue
// nor the volume record. The path is passed apart from the volume because its mount point is
// optional and the callers have already unpacked it.
eject_worker::UnmountRequest unmountRequestFor(const VolumeCatalogue& catalogue, const DiskVolume& volume,
                                               const QString& mountPath)
{
    return {.isNetworkShare = volume.isNetworkShare,
            .mountPath = mountPath,
            .isFuseMount = isFuseMountPath(catalogue, mountPath),
            .bsdName = volume.bsdName};
}

} // namespace

void EjectOperations::showSuccessReport(const QString& name, qint64 cleanedCount)
{
    const auto report = eject_texts::successReport(language(), name, cleanedCount);
    m_context.showToast(report.toast);
    m_context.announceStatusBanner(report.eventLabel, report.title, report.subtitle, true);
}

// The record keeps the blocker until the next scan replaces it, so the surfaces can offer
// to end that process. A lookup that found nobody leaves an earlier blocker in place.
void EjectOperations::showFailureReport(const DiskVolume& volume, const std::optional<BlockingProcessInfo>& blocker)
{
    if (blocker)
        m_context.updateVolume(volume.id(), [&blocker](DiskVolume& stored) { stored.blockingProcess = blocker; });
    // Only the app name goes into the text; without a blocker the general "busy" wording is used.
    const auto report = eject_texts::failureReport(
        language(), volume.name, blocker ? std::optional<QString>(blocker->appName) : std::nullopt);
    m_context.showToast(report.toast, ToastKind::warning);
    m_context.announceStatusBanner(report.eventLabel, report.title, report.subtitle, false);
}

QCoro::Task<> EjectOperations::confirmAndEject(DiskVolume volume, bool cleanGhostFirst)
{
    // Requires a count above zero, so the question never announces the removal of 0 files. A
    // read-only volume gets the plain wording too, since nothing can be removed from it.
    const bool cleanWording = cleanGhostFirst && volume.isWritable() && volume.ghostFilesCount > 0;
    platform::Workspace::shared()->activateApplication();
    const auto answer = platform::ModalAlert::shared()->runModal(
        eject_texts::confirmEjectAlert(language(), volume.name, cleanWording, volume.ghostFilesCount));
    // Any answer but the first button cancels, and nothing has been marked busy by then.
    if (answer != eject_texts::confirmEjectButton)
        co_return;
    // The caller's flag, not the wording: a share without counted leftovers is still cleaned.
    auto eject = ejectVolume(std::move(volume), cleanGhostFirst);
    co_await std::move(eject);
}

QCoro::Task<> EjectOperations::ejectVolume(DiskVolume volume, bool cleanGhostFirst)
{
    // Taken before the first suspension; it turns null when this object is destroyed.
    const QPointer<EjectOperations> self(this);
    const QString id = volume.id();
    m_context.setIsBusyVolumeID(id);

    // Acts out a busy drive: the first eject stores a blocker and stops. A later call whose copy
    // of the volume carries that blocker skips this branch and takes the ordinary demo path below.
    if (volume.isDemo && id == eject_texts::demoBusyVolumeID && !volume.blockingProcess) {
        auto pause = m_context.scheduler().sleep(demoBlockerDelay);
        co_await std::move(pause);
        if (!self)
            co_return;
        const auto blocker = eject_texts::demoBlocker(language(), volume.mountPoint);
        m_context.updateVolume(id, [&blocker](DiskVolume& stored) { stored.blockingProcess = blocker; });
        m_context.showToast(eject_texts::demoBusyToast(language()));
        m_context.setIsBusyVolumeID(std::nullopt);
        co_return;
    }

    // Three conditions meet here: a writable drive with 0 counted leftovers is not cleaned, a
    // writable share with 0 is, and a read-only volume with 12 is not.
    const bool cleanFirst =
        cleanGhostFirst && volume.isWritable() && (volume.ghostFilesCount > 0 || volume.isNetworkShare);
    qint64 cleaned = 0;

    if (volume.isDemo) {
        auto pause = m_context.scheduler().sleep(demoEjectDelay);
        co_await std::move(pause);
        if (!self)
            co_return;
        // State, mount point, blocker and leftover counts change in one update, so the record does
        // not show an unmounted volume that still has a path or a blocker.
        m_context.updateVolume(id, [](DiskVolume& stored) {
            stored.mountState = VolumeMountState::unmounted;
            stored.mountPoint = std::nullopt;
            stored.blockingProcess = std::nullopt;
            stored.ghostFilesCount = 0;
            stored.ghostFilesBytes = 0;
        });
        // The local copy still holds the count from before the reset above.
        showSuccessReport(volume.name, cleanFirst ? volume.ghostFilesCount : 0);
        m_context.setIsBusyVolumeID(std::nullopt);
        co_return;
    }

    // The clean must come before the unmount, as it works through the mount path. The lambda
    // captures copies because the work may outlive this object.
    if (cleanFirst && volume.mountPoint) {
        const QString path = *volume.mountPoint;
        const double budget = volume.isNetworkShare ? cleanBudgetOnShareSeconds : cleanBudgetSeconds;
        auto work = [path, budget] { return GhostCleanerService::shared().cleanVolume(path, cleanMaxDepth, budget); };
        auto clean = runDetached(std::move(work));
        const auto result = co_await std::move(clean);
        if (!self)
            co_return;
        cleaned = result.deletedCount;
        qCInfo(lcMonitor) << "eject of" << volume.name << "removed" << cleaned << "leftover files first";
    }

    // Nothing is mounted, so there is nothing to take down and the eject counts as done. The
    // cleaned count is 0 here, because cleaning needs a mount point as well.
    if (!volume.mountPoint) {
        showSuccessReport(volume.name, cleaned);
        m_context.setIsBusyVolumeID(std::nullopt);
        co_return;
    }

    const QString mountPath = *volume.mountPoint;
    // Built before the work is detached, so the catalogue is read here and not from the worker.
    const auto request = unmountRequestFor(m_context.mutableCatalogue(), volume, mountPath);
    auto work = [request] { return eject_worker::unmountVolume(request); };
    auto unmount = runDetached(std::move(work));
    const auto outcome = co_await std::move(unmount);
    if (!self)
        co_return;

    qCInfo(lcMonitor) << "eject of" << volume.name << (outcome.ejected ? "succeeded" : "failed");
    if (outcome.ejected) {
        // Dropped before the refresh, so the rescan starts from a catalogue that no longer holds
        // this mount.
        m_context.mutableCatalogue().forgetNTFSDevice(mountPath);
        m_context.refreshPhysicalVolumes();
        showSuccessReport(volume.name, cleaned);
    } else {
        // No rescan: the record keeps the blocker until the next scan replaces it.
        showFailureReport(volume, outcome.blocker);
    }
    m_context.setIsBusyVolumeID(std::nullopt);
}

// Works only on a volume whose blocker is already known: ends that process, waits for it to let
// go, unmounts, then marks the record unmounted itself instead of asking for a rescan.
QCoro::Task<> EjectOperations::forceReleaseAndEject(DiskVolume volume)
{
    if (!volume.blockingProcess)
        co_return;
    const QPointer<EjectOperations> self(this);
    const QString id = volume.id();
    // Kept as a copy, since the detached work and the closing toast both need it after the record
    // may have changed.
    const BlockingProcessInfo blocker = *volume.blockingProcess;
    m_context.setIsBusyVolumeID(id);

    if (volume.isDemo) {
        // Nothing real to end or unmount: the demo drive only pretends.
        auto pause = m_context.scheduler().sleep(demoForceReleaseDelay);
        co_await std::move(pause);
        if (!self)
            co_return;
    } else {
        // A missing mount point becomes an empty string; the process is then still ended, but the
        // wait and the unmount are skipped.
        const QString mountPath = volume.mountPoint.value_or(QString());
        qCInfo(lcMonitor) << "force release of" << volume.name << "ends" << blocker.appName << "pid" << blocker.pid;
        // Ending the process and waiting for it both block, so they share one piece of detached
        // work.
        auto work = [blocker, mountPath] {
            const bool ended = ProcessBlockerService::shared().terminateBlockingProcess(blocker, mountPath);
            if (ended && !mountPath.isEmpty())
                eject_worker::waitUntilReleased(blocker.pid, mountPath, eject_worker::releaseWaitLimit);
            return ended;
        };
        auto release = runDetached(std::move(work));
        const bool ended = co_await std::move(release);
        if (!ended)
            qCInfo(lcMonitor) << "force release: the process could not be ended; the unmount is tried all the same";
        if (!self)
            co_return;
        if (!mountPath.isEmpty()) {
            const auto request = unmountRequestFor(m_context.mutableCatalogue(), volume, mountPath);
            auto unmountWork = [request] { return eject_worker::unmountVolume(request); };
            auto unmount = runDetached(std::move(unmountWork));
            const auto outcome = co_await std::move(unmount);
            if (!self)
                co_return;
            // After a failed unmount the record keeps its mount point, and the blocker found by
            // this attempt, if any, replaces the stored one.
            if (!outcome.ejected) {
                showFailureReport(volume, outcome.blocker);
                m_context.setIsBusyVolumeID(std::nullopt);
                co_return;
            }
            m_context.mutableCatalogue().forgetNTFSDevice(mountPath);
        }
    }

    const bool leftoversGone = AppSettings::shared().autoCleanGhostOnEject();
    m_context.updateVolume(id, [leftoversGone](DiskVolume& stored) {
        stored.blockingProcess = std::nullopt;
        if (leftoversGone) {
            stored.ghostFilesCount = 0;
            stored.ghostFilesBytes = 0;
        }
        stored.mountState = VolumeMountState::unmounted;
        stored.mountPoint = std::nullopt;
    });
    m_context.showToast(eject_texts::forceReleaseToast(language(), blocker.appName, volume.name));
    m_context.setIsBusyVolumeID(std::nullopt);
}

// An absent choice means the user's auto-clean setting decides; a given true or false overrides
// it.
QCoro::Task<> EjectOperations::ejectAllExternalVolumes(std::optional<bool> cleanGhostFirst)
{
    const QPointer<EjectOperations> self(this);
    // A snapshot, because each eject can change the volume list while this loop is suspended.
    QList<DiskVolume> mounted;
    for (const auto& volume : m_context.ejectableVolumes())
        if (volume.isMounted())
            mounted.append(volume);
    const bool clean = cleanGhostFirst.value_or(AppSettings::shared().autoCleanGhostOnEject());
    // One volume at a time, and a failure does not end the loop: with three drives and the second
    // one busy, the third is still tried.
    for (const auto& volume : mounted) {
        if (!self)
            co_return;
        auto eject = ejectVolume(volume, clean);
        co_await std::move(eject);
    }
}

QCoro::Task<> EjectOperations::requestEjectAll()
{
    QList<DiskVolume> mounted;
    qint64 leftovers = 0;
    for (const auto& volume : m_context.ejectableVolumes()) {
        if (!volume.isMounted())
            continue;
        mounted.append(volume);
        // Leftovers on a read-only volume cannot be removed and are not counted: 5 on a writable
        // drive and 8 on a read-only one give 5.
        if (volume.isWritable())
            leftovers += volume.ghostFilesCount;
    }
    // The question is put only when there is something to clean and the panel is enabled;
    // otherwise the ejects start at once, with the setting deciding about cleaning.
    if (leftovers > 0 && AppSettings::shared().notchHUDEnabled()) {
        // The panel's answer comes back as a call of ejectAllExternalVolumes.
        m_context.announceEjectConfirm(mounted, leftovers);
        co_return;
    }
    auto ejectAll = ejectAllExternalVolumes(std::nullopt);
    co_await std::move(ejectAll);
}

QCoro::Task<> EjectOperations::cleanAndEjectSelected()
{
    const auto selected = m_context.selectedVolume();
    if (!selected || !selected->isExternal || !selected->isMounted())
        co_return;
    // Here the count alone asks for cleaning, so a share with 0 counted leftovers is ejected
    // without it.
    auto eject = ejectVolume(*selected, selected->ghostFilesCount > 0);
    co_await std::move(eject);
}
