#pragma once

#include "platform/PowerEvents.h"
#include "services/sleepguard/SleepGuardMonitor.h"

#include <QMetaObject>
#include <QObject>
#include <QStringList>

#include <QCoroTask>

#include <deque>
#include <functional>
#include <memory>


// Ejects every mounted external drive and network share when the computer is about to
// sleep and mounts the drives again when it wakes, while the sleep-guard setting is on.
// While the setting is on it also holds the system's sleep delay, so the ejects get their
// chance before the machine sleeps. GUI thread only.
class SleepGuardService final : public QObject {
    Q_OBJECT
public:
    static SleepGuardService& shared();
    // Drops the shared instance (and its registrations). Only for tests.
    static void resetSharedForTesting();

    // Registers for the sleep and wake announcements (an earlier registration is dropped
    // first). The monitor is held weakly.
    void startMonitoring(std::shared_ptr<SleepGuardMonitor> diskMonitor);
    void stopMonitoring();

    // BSD names of the drives ejected at the last sleep, in list order; emptied at wake.
    const QStringList& unmountedBSDNodesBeforeSleep() const { return m_unmountedBSDNodesBeforeSleep; }

    // Called after the sleep ejects, and after the wake mounts and the rescan, with the
    // remembered names.
    std::function<void(const QStringList&)> onSleepProtectionTriggered;
    std::function<void(const QStringList&)> onWakeRemountTriggered;

private:
    enum class Road { sleep, wake };
    struct PendingRoad {
        Road road;
        std::shared_ptr<SleepGuardMonitor> diskMonitor;
    };

    SleepGuardService() = default;
    ~SleepGuardService() override;
    friend struct std::default_delete<SleepGuardService>;

    void systemWillSleep();
    void systemDidWake();
    void enqueue(Road road);
    QCoro::Task<> runPendingRoads();
    QCoro::Task<> runSleepBesideWake(std::shared_ptr<SleepGuardMonitor> diskMonitor);
    QCoro::Task<> handleSystemWillSleep(std::shared_ptr<SleepGuardMonitor> diskMonitor);
    QCoro::Task<> handleSystemDidWake(std::shared_ptr<SleepGuardMonitor> diskMonitor);
    static QCoro::Task<> runDiskutilMount(QString bsdName);
    bool shouldHoldSleepDelay() const;
    void updateSleepDelay();
    void sleepRoadFinished();

    std::shared_ptr<platform::PowerEvents> m_powerEvents;
    QMetaObject::Connection m_sleepObserver;
    QMetaObject::Connection m_wakeObserver;
    QMetaObject::Connection m_settingObserver;
    QStringList m_unmountedBSDNodesBeforeSleep;
    std::shared_ptr<SleepGuardMonitor> m_diskMonitor;
    // Each announcement's road runs after the one before has ended: a wake that arrives
    // while the sleep ejects are still running must not remount beside them. A sleep never
    // waits for a wake road, though: the system sleeps once its short delay is over, so the
    // wake road gives way at its next step and the sleep ejects at once.
    std::deque<PendingRoad> m_pendingRoads;
    bool m_isRunningRoads = false;
    bool m_isRunningWakeRoad = false;
    bool m_wakeRoadGivesWay = false;
    bool m_isRunningSleepBesideWake = false;
    // Between the will-sleep and the did-wake announcement.
    bool m_isPreparingForSleep = false;
    // Sleep roads queued or running. Once none is left while the system prepares for
    // sleep, the delay is let go so it may sleep at once.
    int m_unfinishedSleepRoads = 0;
};
