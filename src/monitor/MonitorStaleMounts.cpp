#include "monitor/DiskMonitorService.h"

#include "core/concurrency/Detached.h"
#include "core/concurrency/Scheduler.h"
#include "core/settings/AppSettings.h"
#include "monitor/MonitorLog.h"
#include "monitor/MonitorTexts.h"
#include "platform/MountedVolumeList.h"
#include "platform/ProcessRunner.h"
#include "platform/ToolTable.h"
#include "platform/VolumeEvents.h"
#include "platform/VolumePaths.h"

#include <QDir>

namespace {

constexpr std::chrono::milliseconds watchdogInterval{2500};

// Forces the stale mount off and, for a folder of the temporary engine root, removes the
// folder it leaves behind. Only an empty folder that is no longer a mount point is removed:
// if the unmount failed, the path may still lead into a volume, and nothing on it may go.
QCoro::Task<> forceUnmountStaleMount(QString mountPath)
{
    const QString umount = platform::ToolTable::shared()->umount;
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside a
    // co_await expression twice.
    auto work = [umount, mountPath] {
        const auto result = platform::ProcessRunner::shared()->run(
            {.program = umount, .arguments = {QStringLiteral("-f"), mountPath}});
        if (!result.succeeded()) {
            qCWarning(lcMonitor) << "stale mount clean-up: the forced unmount of" << mountPath << "failed:"
                                 << (!result.started ? QStringLiteral("could not start")
                                     : result.timedOut ? QStringLiteral("timed out")
                                                       : QStringLiteral("exit status %1").arg(result.exitStatus));
            return false;
        }
        qCInfo(lcMonitor) << "stale mount clean-up: unmounted" << mountPath;
        platform::removeEmptyMountFolder(mountPath);
        return true;
    };
    auto cleaning = runDetached(std::move(work));
    co_await std::move(cleaning);
}

} // namespace

void DiskMonitorService::cleanupStaleFuseMount(const QString& mountPath, const QString& volumeName)
{
    const auto banner = monitor_texts::staleMountCleaned(AppSettings::shared().language(), volumeName);
    qCInfo(lcMonitor) << "stale mount clean-up: the device of" << volumeName << "at" << mountPath << "is gone";
    announcer().showStatusBanner(banner.eventLabel, banner.title, banner.subtitle, false);

    forceUnmountStaleMount(mountPath);
}

void DiskMonitorService::connectVolumeEvents()
{
    m_volumeEvents = platform::VolumeEvents::shared();
    connect(m_volumeEvents.get(), &platform::VolumeEvents::didMount, this, [this](const QString& mountPath) {
        handleVolumeDidMount(mountPath.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl::fromLocalFile(mountPath)));
    });
    connect(m_volumeEvents.get(), &platform::VolumeEvents::didUnmount, this, [this] { refreshPhysicalVolumes(); });
    connect(m_volumeEvents.get(), &platform::VolumeEvents::diskDisappeared, this, [this] { refreshPhysicalVolumes(); });
}

void DiskMonitorService::startStaleFuseWatchdog()
{
    // A new generation ends the loop that runs: its next tick finds itself outdated.
    scheduleWatchdogTick(++m_watchdogGeneration);
}

void DiskMonitorService::scheduleWatchdogTick(quint64 generation)
{
    m_clock->singleShot(watchdogInterval, this, [this, generation] {
        if (m_watchdogGeneration != generation)
            return;
        watchdogTick();
        scheduleWatchdogTick(generation);
    });
}

void DiskMonitorService::watchdogTick()
{
    const auto list = platform::MountedVolumeList::shared();
    const QHash<QString, QString>* watchedDevices[] = {&m_catalogue->customNTFSBSDByMountPath(), &m_deviceByExternalMountPath};
    for (const auto* watched : watchedDevices) {
        const auto devices = *watched;
        for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
            if (!list->isDevicePresent(it.value())) {
                qCInfo(lcMonitor) << "watchdog: the device" << it.value() << "of" << it.key() << "is gone; rescanning";
                refreshPhysicalVolumes();
                return;
            }
        }
    }
}
