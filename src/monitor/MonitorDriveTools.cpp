/*
 * Turns a click on a drive card into file work and a report back on that card. The slow operations
 * are coroutines that take their volume by value, hand the work to a worker or service, and touch
 * the monitor again after a wait only if their guarded pointer shows it still exists. Cleaning and
 * the speed test mark the volume busy for the duration, write results into its record with
 * updateVolume and end with a toast before the mark is cleared. The preview has no busy mark; a
 * generation number kept on the monitor decides whether a finished scan may still be shown.
 */
#include "monitor/DiskMonitorService.h"

#include "core/concurrency/Detached.h"
#include "monitor/DeepCleanScope.h"
#include "monitor/DriveToolTexts.h"
#include "core/concurrency/Scheduler.h"
#include "core/settings/AppSettings.h"
#include "core/text/ByteCountFormatter.h"
#include "platform/FolderPicker.h"
#include "platform/VolumePaths.h"
#include "platform/Workspace.h"
#include "services/bookmarks/SandboxBookmarkService.h"
#include "services/diskutility/DiskUtilityService.h"
#include "services/ghost/GhostCleanerService.h"
#include "services/spotlight/SpotlightControlService.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

// The drive tools that act on a volume's files: leftover-file cleaning, the deep clean of a
// chosen folder, the indexing marker, the file manager, the speed test and the leftover-file
// preview. Rename and the format wizard are in MonitorRenameFormat.cpp.

using namespace std::chrono_literals;

namespace {

// The routine clean of a whole volume stays shallow and short (2 and 3 s); the deep clean, run on
// one folder the user picked, gets 6 and 8 s.
constexpr int kCleanDepth = 2;
constexpr double kCleanBudgetSeconds = 3.0;
constexpr int kDeepCleanDepth = 6;
constexpr double kDeepCleanBudgetSeconds = 8.0;
constexpr int kPreviewDepth = 6;
constexpr double kPreviewBudgetSeconds = 3.0;
constexpr int kPreviewMaxVisited = 4000;
// Caps the listed paths, not the totals: a scan that finds 1000 files lists 300 and still reports
// the scan's own count and size.
constexpr qsizetype kPreviewMaxPaths = 300;
constexpr qint64 kSmallestShownBytes = 4096;
constexpr auto kDemoCleanPause = 350ms;

const QStringList& demoPreviewSamples()
{
    static const QStringList samples{
        QStringLiteral(".DS_Store"),        QStringLiteral("._Documents"), QStringLiteral("Photos/.DS_Store"),
        QStringLiteral("Photos/._IMG_0012.JPG"), QStringLiteral(".Trashes"),    QStringLiteral(".fseventsd"),
    };
    return samples;
}

AppLanguage language()
{
    return AppSettings::shared().language();
}

QString formatBytes(qint64 bytes)
{
    return formatFileByteCount(bytes, language());
}

// A handful of removed files still freed at least one allocation block.
QString freedSizeText(qint64 deletedCount, qint64 freedBytes)
{
    return formatBytes(deletedCount > 0 ? std::max(freedBytes, kSmallestShownBytes) : freedBytes);
}

// Cleaning first drops a trailing slash, which would otherwise leave an empty file name: "/a/b/"
// gives "b". The root has no name of its own, so "/" comes back as "/".
QString lastPathComponent(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    const QString name = QFileInfo(clean).fileName();
    return name.isEmpty() ? clean : name;
}

// Each scan of the preview gets a number; a result whose number is no longer the latest
// belongs to a preview that was closed or reopened meanwhile. The number lives on the
// monitor itself so that it ends with it.
constexpr char kPreviewGenerationProperty[] = "brindleafGhostPreviewGeneration";

// A monitor that never opened a preview has no such property; the invalid value reads as 0, so the
// first generation handed out is 1.
quint64 currentPreviewGeneration(const QObject& monitor)
{
    return monitor.property(kPreviewGenerationProperty).toULongLong();
}

quint64 nextPreviewGeneration(QObject& monitor)
{
    const quint64 next = currentPreviewGeneration(monitor) + 1;
    monitor.setProperty(kPreviewGenerationProperty, next);
    return next;
}

struct PreviewScan {
    QStringList paths;
    qint64 count = 0;
    qint64 totalBytes = 0;
};

// The paths shown for a scan: relative to the volume root where they lie below it,
// otherwise just their names.
QStringList previewPaths(const QStringList& found, const QString& mountPoint)
{
    // The closing slash keeps a sibling with the same beginning from matching: with the volume at
    // "/media/usb", "/media/usb/Photos/a" is shown as "Photos/a", while "/media/usb2/x" does not
    // count as below it and is shown as "x".
    const QString root = mountPoint.endsWith(QLatin1Char('/')) ? mountPoint : mountPoint + QLatin1Char('/');
    QStringList paths;
    for (const QString& path : found.mid(0, kPreviewMaxPaths))
        paths.append(path.startsWith(root) ? path.mid(root.size()) : QFileInfo(path).fileName());
    return paths;
}

// The caller does not wait for this task, so its arguments are copies that stay valid after the
// caller returns. The worker builds the whole result without touching the monitor.
QCoro::Task<> loadGhostPreview(QPointer<DiskMonitorService> monitor, QString volumeID, QString mountPoint,
                               quint64 generation)
{
    auto scan = runDetached([mountPoint] {
        const GhostScanResult result = GhostCleanerService::shared().scanVolume(mountPoint, kPreviewDepth,
                                                                                kPreviewBudgetSeconds, kPreviewMaxVisited);
        return PreviewScan{previewPaths(result.fileURLs, mountPoint), result.count(), result.totalBytes};
    });
    const PreviewScan found = co_await std::move(scan);
    // The volume check alone is not enough: opened as generation 1, closed as 2 and reopened as 3,
    // the same volume matches again, yet the result of scan 1 must be dropped. The loading flag is
    // left alone on that exit because it belongs to the newer toggle.
    if (!monitor || monitor->ghostPreviewVolumeID() != volumeID || currentPreviewGeneration(*monitor) != generation)
        co_return;
    monitor->setGhostPreviewItems(found.paths);
    monitor->setIsLoadingGhostPreview(false);
    // The scan also refreshes the leftover figures on the card, so they agree with the preview
    // just loaded.
    monitor->updateVolume(volumeID, [&found](DiskVolume& v) {
        v.ghostFilesCount = found.count;
        v.ghostFilesBytes = found.totalBytes;
    });
}

} // namespace

// Access is settled before the busy mark is set, so a refusal leaves nothing to undo. A volume
// that is neither a demo nor has a mount point passes straight through, without a report.
QCoro::Task<> DiskMonitorService::cleanGhostFiles(DiskVolume volume)
{
    if (volume.ghostFilesCount < 1)
        co_return;
    const auto& settings = AppSettings::shared();
    if (!SandboxBookmarkService::shared().ensureAccess(volume, settings.distributionTrack(), settings.language()))
        co_return;

    QPointer<DiskMonitorService> self(this);
    const QString id = volume.id();
    setIsBusyVolumeID(id);

    std::optional<QString> report;
    if (volume.isDemo) {
        auto pause = clock().sleep(kDemoCleanPause);
        co_await std::move(pause);
        if (!self)
            co_return;
        // Freed space is added to the recorded free space and capped at the capacity:
        // 1240120000000 + 18432000 gives 1240138432000, below the total of 2000398934016. The
        // local copy of the volume keeps its old figures, which the report below still needs after
        // the record is zeroed.
        updateVolume(id, [](DiskVolume& v) {
            v.freeBytes = std::min(v.freeBytes + v.ghostFilesBytes, v.totalBytes);
            v.ghostFilesCount = 0;
            v.ghostFilesBytes = 0;
        });
        // The simulated cleaner removes exactly what the card showed.
        report = drive_tool_texts::ghostFilesCleaned(language(), volume.ghostFilesCount, volume.formattedGhostBytes());
    } else if (volume.mountPoint && !volume.mountPoint->isEmpty()) {
        auto clean = runDetached([path = *volume.mountPoint] {
            return GhostCleanerService::shared().cleanVolume(path, kCleanDepth, kCleanBudgetSeconds);
        });
        const GhostCleanResult cleaned = co_await std::move(clean);
        if (!self)
            co_return;
        // The free space is worked out from what the cleaner reports, so the card changes at once
        // without a new scan.
        updateVolume(id, [freed = cleaned.freedBytes](DiskVolume& v) {
            v.freeBytes = std::min(v.freeBytes + freed, v.totalBytes);
            v.ghostFilesCount = 0;
            v.ghostFilesBytes = 0;
        });
        // What the cleaner really removed: files may have gone meanwhile or refused removal.
        report = drive_tool_texts::ghostFilesCleaned(language(), cleaned.deletedCount,
                                                     freedSizeText(cleaned.deletedCount, cleaned.freedBytes));
    }
    if (report)
        showToast(*report);
    setIsBusyVolumeID(std::nullopt);
}

// Runs in a fixed order: check that the volume can be written, ask for a folder, open it within
// the volume's bounds, clean it, then rescan. The busy mark is set only once the folder is open,
// so the earlier exits need not clear it.
QCoro::Task<> DiskMonitorService::promptAndCleanSubfolder(DiskVolume volume)
{
    if (!volume.mountPoint || volume.mountPoint->isEmpty() || !volume.isMounted() || !volume.isWritable()) {
        showToast(drive_tool_texts::deepCleanReadOnly(language()), ToastKind::warning);
        co_return;
    }
    const QString mountPoint = *volume.mountPoint;
    const auto chosen = platform::FolderPicker::shared()->chooseFolder({
        .startFolder = mountPoint,
        .message = drive_tool_texts::deepCleanPanelMessage(language()),
        .prompt = drive_tool_texts::deepCleanPanelButton(language()),
    });
    // A dismissed picker ends the operation silently.
    if (!chosen || chosen->isEmpty())
        co_return;
    const QString folderName = lastPathComponent(*chosen);

    QPointer<DiskMonitorService> self(this);
    // The check yields an open descriptor instead of a yes or no, and the clean works on that
    // descriptor. Passing the path on would look it up a second time, and by then it could name a
    // different folder.
    auto scope = runDetached([chosenFolder = *chosen, mountPoint] { return openDeepCleanFolder(chosenFolder, mountPoint); });
    const std::shared_ptr<ghost::UniqueFd> folder = co_await std::move(scope);
    if (!self)
        co_return;
    if (!folder) {
        showToast(drive_tool_texts::deepCleanOutsideVolume(language(), folderName, volume.name), ToastKind::warning);
        co_return;
    }

    setIsBusyVolumeID(volume.id());
    // The worker holds its own share of the descriptor, so it stays open until the clean is done
    // even if the monitor goes away meanwhile.
    auto clean = runDetached([folder] {
        return GhostCleanerService::shared().cleanFolder(folder->get(), kDeepCleanDepth, kDeepCleanBudgetSeconds);
    });
    const GhostCleanResult cleaned = co_await std::move(clean);
    if (!self)
        co_return;

    const QString text = cleaned.deletedCount < 1
                             ? drive_tool_texts::deepCleanFoundNothing(language(), folderName)
                             : drive_tool_texts::deepCleanRemoved(language(), folderName, cleaned.deletedCount,
                                                                  freedSizeText(cleaned.deletedCount, cleaned.freedBytes));
    showToast(text, ToastKind::success);
    announcer().showStatusBanner(drive_tool_texts::deepCleanBannerLabel(language()), folderName, text, true);
    // The chosen folder may hold just part of the volume's leftovers, so the counters cannot
    // simply be zeroed as after a routine clean. The rescan reads the capacities again and starts
    // a new background measurement.
    refreshPhysicalVolumes();
    setIsBusyVolumeID(std::nullopt);
}

// The new state is the opposite of the one in the record passed in. The record changes only after
// the marker did, so on failure, or without a mount point, the card keeps its state and an error
// is shown.
void DiskMonitorService::toggleSpotlightIndexing(const DiskVolume& volume)
{
    const bool disable = !volume.isSpotlightDisabled;
    // A demo drive has no marker to write; a real one counts only once the marker changed.
    const bool changed = volume.isDemo
                         || (volume.mountPoint && !volume.mountPoint->isEmpty()
                             && SpotlightControlService::shared().setIndexingDisabled(disable, *volume.mountPoint));
    if (!changed) {
        showToast(drive_tool_texts::spotlightChangeFailed(language(), volume.name), ToastKind::error);
        return;
    }
    updateVolume(volume.id(), [disable](DiskVolume& v) { v.isSpotlightDisabled = disable; });
    showToast(disable ? drive_tool_texts::spotlightDisabled(language(), volume.name)
                      : drive_tool_texts::spotlightEnabled(language(), volume.name));
}

void DiskMonitorService::openInFinder(const DiskVolume& volume)
{
    // A volume that is not mounted, or whose folder has vanished since the last scan, opens the
    // general volumes folder instead.
    const bool exists = volume.mountPoint && !volume.mountPoint->isEmpty() && QFileInfo::exists(*volume.mountPoint);
    platform::Workspace::shared()->openFolder(exists ? *volume.mountPoint : platform::volumesFolder());
}

// The volume ID is copied first and used to find the record again afterwards, since a scan during
// the test may have replaced the list.
QCoro::Task<> DiskMonitorService::runSpeedTest(DiskVolume volume)
{
    QPointer<DiskMonitorService> self(this);
    const QString id = volume.id();
    setIsBusyVolumeID(id);
    showToast(drive_tool_texts::speedTestStarted(language(), volume.name));

    auto test = DiskUtilityService::shared().runQuickSpeedTest(volume);
    const SpeedTestResult result = co_await std::move(test);
    if (!self)
        co_return;
    updateVolume(id, [&result](DiskVolume& v) { v.speedTestResult = result; });
    showToast(AppSettings::shared().l10n().speedResultSummary(result.readMBps, result.writeMBps));
    setIsBusyVolumeID(std::nullopt);
}

// A second call for the open volume closes its preview; a call for another volume switches to that
// one. The number advances before either is decided, so closing also invalidates a scan still
// under way.
void DiskMonitorService::toggleGhostPreview(const DiskVolume& volume)
{
    const quint64 generation = nextPreviewGeneration(*this);
    if (m_ghostPreviewVolumeID && *m_ghostPreviewVolumeID == volume.id()) {
        setGhostPreviewVolumeID(std::nullopt);
        setGhostPreviewItems({});
        setIsLoadingGhostPreview(false);
        return;
    }
    setGhostPreviewVolumeID(volume.id());
    // Clears the paths of the previously previewed drive, which would otherwise appear under the
    // new one while its scan runs.
    setGhostPreviewItems({});

    if (volume.isDemo) {
        // Shows as many samples as the card counts, within 1 and the 6 available: 86 leftovers
        // show 6, 3 show 3, and 0 still shows 1.
        const qsizetype shown = std::clamp<qint64>(volume.ghostFilesCount, 1, demoPreviewSamples().size());
        setGhostPreviewItems(demoPreviewSamples().mid(0, shown));
        setIsLoadingGhostPreview(false);
        return;
    }
    if (!volume.mountPoint || volume.mountPoint->isEmpty()) {
        // Nothing to scan: the preview stays open and empty.
        setIsLoadingGhostPreview(false);
        return;
    }
    // Set before the task is started, since the task clears it when its result is accepted.
    setIsLoadingGhostPreview(true);
    loadGhostPreview(QPointer<DiskMonitorService>(this), volume.id(), *volume.mountPoint, generation);
}
