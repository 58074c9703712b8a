/*
 * Passes the sleep guard's reads and requests on to the disk monitor, testing one weak pointer at
 * the start of each call. An eject or remount completes only when the monitor's own task has
 * completed.
 */
#pragma once

#include "monitor/DiskMonitorService.h"
#include "services/sleepguard/SleepGuardMonitor.h"

#include <QPointer>

// The disk monitor as the sleep guard sees it, held weakly: once the monitor is gone every
// call does nothing.
class SleepGuardDiskMonitorAdapter final : public SleepGuardMonitor {
public:
    explicit SleepGuardDiskMonitorAdapter(DiskMonitorService* monitor) : m_monitor(monitor) {}

    // The two list getters return an empty list both when there are no volumes and when the
    // monitor is gone; this tells the cases apart.
    bool isAlive() const override { return !m_monitor.isNull(); }
    QList<DiskVolume> ejectableVolumes() const override
    {
        return m_monitor ? m_monitor->ejectableVolumes() : QList<DiskVolume>{};
    }
    QList<DiskVolume> volumes() const override { return m_monitor ? m_monitor->volumes() : QList<DiskVolume>{}; }
    QCoro::Task<> ejectVolume(DiskVolume volume, bool cleanGhostFirst) override
    {
        if (auto* monitor = m_monitor.data()) {
            // A named local, since GCC 12 destroys a temporary inside co_await twice. The raw
            // pointer is not used after the await.
            auto ejecting = monitor->ejectVolume(std::move(volume), cleanGhostFirst);
            co_await std::move(ejecting);
        }
    }
    QCoro::Task<> remountVolume(DiskVolume volume) override
    {
        if (auto* monitor = m_monitor.data()) {
            auto remounting = monitor->remountVolume(std::move(volume));
            co_await std::move(remounting);
        }
    }
    void refreshPhysicalVolumes() override
    {
        if (m_monitor)
            m_monitor->refreshPhysicalVolumes();
    }

private:
    QPointer<DiskMonitorService> m_monitor;
};
