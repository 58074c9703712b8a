/*
 * Passes an eject-all request on to the monitor without keeping it alive: once the monitor is
 * destroyed the QPointer reads null and the request completes without doing anything.
 */
#pragma once

#include "monitor/DiskMonitorService.h"
#include "services/hotkey/EjectAllTarget.h"

#include <QPointer>

// The disk monitor's eject-all request, held weakly.
class EjectAllDiskMonitorAdapter final : public EjectAllTarget {
public:
    explicit EjectAllDiskMonitorAdapter(DiskMonitorService* monitor) : m_monitor(monitor) {}

    bool isAlive() const override { return !m_monitor.isNull(); }
    QCoro::Task<> requestEjectAll() override
    {
        if (auto* monitor = m_monitor.data()) {
            // Named, so the task outlives the suspension.
            auto request = monitor->requestEjectAll();
            co_await std::move(request);
        }
    }

private:
    QPointer<DiskMonitorService> m_monitor;
};
