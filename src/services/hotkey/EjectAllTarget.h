#pragma once

#include <QCoroTask>

// What the hot key needs of the disk monitor: its eject-all request. The monitor's own
// adapter refers to it weakly, so a press after the monitor is gone does nothing.
class EjectAllTarget {
public:
    virtual ~EjectAllTarget() = default;

    virtual bool isAlive() const = 0;
    virtual QCoro::Task<> requestEjectAll() = 0;
};
