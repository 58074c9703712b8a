#include "monitor/DiskMonitorService.h"

#include "core/concurrency/Detached.h"
#include "services/ghost/GhostCleanerService.h"
#include "services/spotlight/SpotlightControlService.h"

#include <QMetaObject>
#include <QPointer>

namespace {

struct MeasurementResult {
    QString id;
    qint64 count = 0;
    qint64 bytes = 0;
    bool spotlightOff = false;
};

QList<MeasurementResult> measure(const QList<MeasurementTarget>& targets)
{
    QList<MeasurementResult> results;
    for (const auto& target : targets) {
        MeasurementResult result{.id = target.id};
        if (target.isNetwork) {
            if (target.isWritable) {
                const auto scan = GhostCleanerService::shared().scanVolume(target.path, 1, 1.0, 600);
                result.count = scan.count();
                result.bytes = scan.totalBytes;
            }
        } else {
            const auto scan = GhostCleanerService::shared().scanVolume(target.path, 1, 3.0, 4000);
            result.count = scan.count();
            result.bytes = scan.totalBytes;
            result.spotlightOff = SpotlightControlService::shared().isIndexingDisabled(target.path);
        }
        results.append(result);
    }
    return results;
}

} // namespace

QList<MeasurementTarget> DiskMonitorService::measurementTargets() const
{
    QList<MeasurementTarget> targets;
    for (const auto& volume : m_catalogue->physicalVolumes())
        if ((volume.isExternal || volume.isNetworkShare) && volume.mountPoint)
            targets.append({.id = volume.id(),
                            .path = *volume.mountPoint,
                            .isNetwork = volume.isNetworkShare,
                            .isWritable = volume.isWritable()});
    return targets;
}

void DiskMonitorService::startBackgroundMeasurement()
{
    auto targets = measurementTargets();
    if (targets.isEmpty())
        return;
    // One measurement at a time: scans that come while one runs leave only their latest
    // targets, measured next. Results land on the records of whatever scan is current, so
    // the end state is the same as measuring after every scan, without piling up walks.
    if (m_isMeasuring) {
        m_pendingMeasurement = std::move(targets);
        return;
    }
    m_isMeasuring = true;
    // Started on the next turn of the event loop: a walk that finishes at once must not
    // change the records before the scan that asked for it has returned.
    QMetaObject::invokeMethod(
        this, [this, targets = std::move(targets)]() mutable { runMeasurement(this, std::move(targets)); },
        Qt::QueuedConnection);
}

QCoro::Task<> DiskMonitorService::runMeasurement(QPointer<DiskMonitorService> self, QList<MeasurementTarget> targets)
{
    while (true) {
        // The work is named before the co_await: GCC 12 destroys a capturing lambda written
        // inside a co_await expression twice.
        auto work = [targets] { return measure(targets); };
        auto measuring = runDetached(utilityPool(), std::move(work));
        const auto results = co_await std::move(measuring);
        if (!self)
            co_return;
        for (const auto& result : results) {
            self->updateVolume(result.id, [&result](DiskVolume& volume) {
                volume.ghostFilesCount = result.count;
                volume.ghostFilesBytes = result.bytes;
                volume.isSpotlightDisabled = result.spotlightOff;
            });
        }
        if (!self->m_pendingMeasurement) {
            self->m_isMeasuring = false;
            co_return;
        }
        targets = std::move(*self->m_pendingMeasurement);
        self->m_pendingMeasurement.reset();
    }
}
