/*
 * Shows which leftover files a volume holds and writes the fresh count and size back to its
 * record. toggleGhostPreview raises a generation number on every call and hands it to
 * loadGhostPreview, which scans in a detached task. When the scan returns, its result is used only
 * if the same volume is still previewed under the same generation. Demo volumes and volumes
 * without a mount point are settled at once, with no scan.
 */
#include "monitor/DiskMonitorService.h"

#include "core/concurrency/Detached.h"
#include "services/ghost/GhostCleanerService.h"

#include <QFileInfo>

#include <algorithm>

// The leftover-file preview of one volume: opening it scans the volume in the background,
// closing or reopening it makes a running scan's result stale.

namespace {

constexpr int kPreviewDepth = 6;
constexpr double kPreviewBudgetSeconds = 3.0;
constexpr int kPreviewMaxVisited = 4000;
// Limits the list only, not the count: of 1000 files found, 300 are shown.
constexpr qsizetype kPreviewMaxPaths = 300;

const QStringList& demoPreviewSamples()
{
    static const QStringList samples{
        QStringLiteral(".DS_Store"),        QStringLiteral("._Documents"), QStringLiteral("Photos/.DS_Store"),
        QStringLiteral("Photos/._IMG_0012.JPG"), QStringLiteral(".Trashes"),    QStringLiteral(".fseventsd"),
    };
    return samples;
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
    // The closing slash keeps a neighbour with a longer name out: "/Volumes/USB" becomes
    // "/Volumes/USB/", which does not match "/Volumes/USB2/x".
    const QString root = mountPoint.endsWith(QLatin1Char('/')) ? mountPoint : mountPoint + QLatin1Char('/');
    QStringList paths;
    for (const QString& path : found.mid(0, kPreviewMaxPaths))
        paths.append(path.startsWith(root) ? path.mid(root.size()) : QFileInfo(path).fileName());
    return paths;
}

} // namespace

QCoro::Task<> DiskMonitorService::loadGhostPreview(QPointer<DiskMonitorService> self, QString volumeID,
                                                   QString mountPoint, quint64 generation)
{
    auto work = [mountPoint] {
        const GhostScanResult result = GhostCleanerService::shared().scanVolume(mountPoint, kPreviewDepth,
                                                                                kPreviewBudgetSeconds, kPreviewMaxVisited);
        return PreviewScan{previewPaths(result.fileURLs, mountPoint), result.count(), result.totalBytes};
    };
    auto scan = runDetached(std::move(work));
    const PreviewScan found = co_await std::move(scan);
    // A stale scan leaves the loading flag alone, because it now belongs to the toggle that came
    // later.
    if (!self || self->ghostPreviewVolumeID() != volumeID || self->m_ghostPreview.generation != generation)
        co_return;
    self->setGhostPreviewItems(found.paths);
    self->setIsLoadingGhostPreview(false);
    self->updateVolume(volumeID, [&found](DiskVolume& v) {
        v.ghostFilesCount = found.count;
        v.ghostFilesBytes = found.totalBytes;
    });
}

void DiskMonitorService::toggleGhostPreview(const DiskVolume& volume)
{
    // Raised before any branch so that closing counts too. Open, close and reopen the same volume
    // from 0: the first scan carries 1, the current number is 3, and its result is dropped
    // although the id matches.
    const quint64 generation = ++m_ghostPreview.generation;
    if (m_ghostPreview.ghostPreviewVolumeID && *m_ghostPreview.ghostPreviewVolumeID == volume.id()) {
        setGhostPreviewVolumeID(std::nullopt);
        setGhostPreviewItems({});
        setIsLoadingGhostPreview(false);
        return;
    }
    setGhostPreviewVolumeID(volume.id());
    setGhostPreviewItems({});

    if (volume.isDemo) {
        // At least one sample and at most all six: a count of 0 shows 1, 2 shows 2, 50 shows 6.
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
    setIsLoadingGhostPreview(true);
    // The task is not kept; the coroutine runs on by itself and clears the loading flag when its
    // result is current.
    loadGhostPreview(QPointer<DiskMonitorService>(this), volume.id(), *volume.mountPoint, generation);
}
