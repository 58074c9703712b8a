#include "services/sleepguard/SleepGuardService.h"

#include "core/concurrency/Detached.h"
#include "core/settings/AppSettings.h"
#include "platform/ProcessRunner.h"
#include "platform/ToolTable.h"
#include "platform/VolumePaths.h"

#include <QPointer>

#include <algorithm>
#include <chrono>

namespace {

// A drive that went away during sleep, or a mount helper that hangs, must not keep the
// remaining drives of the wake waiting for ever.
constexpr std::chrono::seconds kWakeMountTimeout{30};

std::unique_ptr<SleepGuardService>& sharedSlot()
{
    static std::unique_ptr<SleepGuardService> instance;
    return instance;
}

} // namespace

SleepGuardService& SleepGuardService::shared()
{
    auto& instance = sharedSlot();
    if (!instance)
        instance.reset(new SleepGuardService);
    return *instance;
}

void SleepGuardService::resetSharedForTesting()
{
    sharedSlot().reset();
}

SleepGuardService::~SleepGuardService()
{
    stopMonitoring();
}

void SleepGuardService::startMonitoring(std::shared_ptr<SleepGuardMonitor> diskMonitor)
{
    stopMonitoring();
    m_diskMonitor = std::move(diskMonitor);
    m_powerEvents = platform::PowerEvents::shared();
    m_sleepObserver = connect(m_powerEvents.get(), &platform::PowerEvents::willSleep, this,
                              &SleepGuardService::systemWillSleep);
    m_wakeObserver = connect(m_powerEvents.get(), &platform::PowerEvents::didWake, this,
                             &SleepGuardService::systemDidWake);
    m_settingObserver = connect(&AppSettings::shared(), &AppSettings::sleepGuardEnabledChanged, this,
                                &SleepGuardService::updateSleepDelay);
    updateSleepDelay();
}

void SleepGuardService::stopMonitoring()
{
    disconnect(m_sleepObserver);
    disconnect(m_wakeObserver);
    disconnect(m_settingObserver);
    m_sleepObserver = {};
    m_wakeObserver = {};
    m_settingObserver = {};
    if (m_powerEvents && m_powerEvents->isHoldingSleepDelay())
        m_powerEvents->releaseSleepDelay();
    m_powerEvents.reset();
}

bool SleepGuardService::shouldHoldSleepDelay() const
{
    return m_powerEvents && m_diskMonitor && m_diskMonitor->isAlive() && AppSettings::shared().sleepGuardEnabled()
        && !(m_isPreparingForSleep && m_unfinishedSleepRoads == 0);
}

void SleepGuardService::updateSleepDelay()
{
    if (!m_powerEvents)
        return;
    const bool hold = shouldHoldSleepDelay();
    if (hold && !m_powerEvents->isHoldingSleepDelay())
        m_powerEvents->holdSleepDelay();
    else if (!hold && m_powerEvents->isHoldingSleepDelay())
        m_powerEvents->releaseSleepDelay();
}

void SleepGuardService::systemWillSleep()
{
    m_isPreparingForSleep = true;
    if (m_diskMonitor && m_diskMonitor->isAlive() && AppSettings::shared().sleepGuardEnabled()) {
        ++m_unfinishedSleepRoads;
        enqueue(Road::sleep);
    }
    updateSleepDelay(); // nothing to do: the system need not wait
}

void SleepGuardService::systemDidWake()
{
    m_isPreparingForSleep = false;
    updateSleepDelay(); // a new delay for the next sleep
    if (m_diskMonitor && m_diskMonitor->isAlive() && AppSettings::shared().sleepGuardEnabled())
        enqueue(Road::wake);
}

void SleepGuardService::sleepRoadFinished()
{
    --m_unfinishedSleepRoads;
    updateSleepDelay();
}

void SleepGuardService::enqueue(Road road)
{
    if (road == Road::sleep && m_isRunningWakeRoad && !m_isRunningSleepBesideWake) {
        m_wakeRoadGivesWay = true;
        runSleepBesideWake(m_diskMonitor);
        return;
    }
    m_pendingRoads.push_back({.road = road, .diskMonitor = m_diskMonitor});
    if (!m_isRunningRoads)
        runPendingRoads();
}

QCoro::Task<> SleepGuardService::runSleepBesideWake(std::shared_ptr<SleepGuardMonitor> diskMonitor)
{
    QPointer<SleepGuardService> self(this);
    m_isRunningSleepBesideWake = true;
    auto road = handleSystemWillSleep(std::move(diskMonitor));
    co_await std::move(road);
    if (!self)
        co_return;
    m_isRunningSleepBesideWake = false;
    sleepRoadFinished();
    // Roads announced meanwhile waited for this one.
    if (!m_isRunningRoads && !m_pendingRoads.empty())
        runPendingRoads();
}

QCoro::Task<> SleepGuardService::runPendingRoads()
{
    QPointer<SleepGuardService> self(this);
    m_isRunningRoads = true;
    while (!m_pendingRoads.empty()) {
        // A sleep road running beside a wake road that gave way restarts the queue when it
        // is done: nothing queued after it may run beside it.
        if (m_isRunningSleepBesideWake)
            break;
        const PendingRoad next = m_pendingRoads.front();
        m_pendingRoads.pop_front();
        if (next.road == Road::sleep) {
            auto road = handleSystemWillSleep(next.diskMonitor);
            co_await std::move(road);
            if (!self)
                co_return;
            sleepRoadFinished();
        } else {
            m_isRunningWakeRoad = true;
            m_wakeRoadGivesWay = false;
            auto road = handleSystemDidWake(next.diskMonitor);
            co_await std::move(road);
            if (!self)
                co_return;
            m_isRunningWakeRoad = false;
        }
    }
    m_isRunningRoads = false;
}

QCoro::Task<> SleepGuardService::handleSystemWillSleep(std::shared_ptr<SleepGuardMonitor> diskMonitor)
{
    QPointer<SleepGuardService> self(this);
    QList<DiskVolume> mounted;
    for (const DiskVolume& volume : diskMonitor->ejectableVolumes())
        if (volume.isMounted())
            mounted.append(volume);
    if (mounted.isEmpty())
        co_return;

    // Recorded before any eject, whatever the ejects then do.
    QStringList names;
    for (const DiskVolume& volume : mounted)
        if (!volume.isNetworkShare && !volume.isDemo && !volume.bsdName.isEmpty())
            names.append(volume.bsdName); // a sample drive's name is nothing to mount at wake
    m_unmountedBSDNodesBeforeSleep = names;

    for (const DiskVolume& volume : mounted) {
        // The automatic-clean setting as it stands at each eject.
        auto eject = diskMonitor->ejectVolume(volume, AppSettings::shared().autoCleanGhostOnEject());
        co_await std::move(eject);
        if (!self)
            co_return;
    }
    if (onSleepProtectionTriggered)
        onSleepProtectionTriggered(m_unmountedBSDNodesBeforeSleep);
}

QCoro::Task<> SleepGuardService::handleSystemDidWake(std::shared_ptr<SleepGuardMonitor> diskMonitor)
{
    QPointer<SleepGuardService> self(this);
    const QStringList names = m_unmountedBSDNodesBeforeSleep;
    if (names.isEmpty())
        co_return;
    m_unmountedBSDNodesBeforeSleep.clear();

    for (qsizetype i = 0; i < names.size(); ++i) {
        if (m_wakeRoadGivesWay) {
            // A sleep came: the drives not mounted yet are the next wake's, beside the ones
            // that sleep ejects.
            for (const QString& left : names.mid(i))
                if (!m_unmountedBSDNodesBeforeSleep.contains(left))
                    m_unmountedBSDNodesBeforeSleep.append(left);
            co_return;
        }
        const QString& name = names[i];
        const QList<DiskVolume> listed = diskMonitor->volumes();
        const auto entry = std::find_if(listed.begin(), listed.end(), [&](const DiskVolume& volume) {
            return volume.bsdName == name && !volume.isDemo;
        });
        if (entry == listed.end()) {
            auto mount = runDiskutilMount(name);
            co_await std::move(mount);
        } else if (entry->isMounted()) {
            // Still mounted means its eject failed because something held it open; a
            // remount would first force it off the system with those files still open.
            continue;
        } else {
            auto remount = diskMonitor->remountVolume(*entry);
            co_await std::move(remount);
        }
        if (!self)
            co_return;
    }
    diskMonitor->refreshPhysicalVolumes();
    if (onWakeRemountTriggered)
        onWakeRemountTriggered(names);
}

QCoro::Task<> SleepGuardService::runDiskutilMount(QString bsdName)
{
    const QString diskutil = platform::ToolTable::shared()->diskutil;
    if (diskutil.isEmpty())
        co_return;
    const platform::ProcessRequest request{
        .program = diskutil,
        .arguments = {QStringLiteral("mount"), platform::deviceNodePath(bsdName)},
        .timeout = kWakeMountTimeout,
    };
    // Its outcome changes nothing: the rescan afterwards shows what is mounted.
    auto mount = [runner = platform::ProcessRunner::shared(), request] {
        runner->run(request);
        return true;
    };
    // A named function object: g++ 12 destroys a temporary one passed inside a co_await
    // expression twice.
    auto mounting = runDetached(std::move(mount));
    co_await std::move(mounting);
}
