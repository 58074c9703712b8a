#pragma once

#include "platform/PlatformSlot.h"

#include <QObject>

namespace platform {

// The system's announcements that it is about to sleep and that it has woken, and a short
// delay of sleep so the drives can be ejected first. Lives on the GUI thread; where the
// system has no such announcements (no login manager) it stays silent and does nothing.
class PowerEvents : public QObject {
    Q_OBJECT
public:
    ~PowerEvents() override = default;

    // Asks the system to wait for us before sleeping until releaseSleepDelay(); the
    // system still sleeps once its own limit has passed. Taking it twice holds one delay.
    virtual void holdSleepDelay() = 0;
    virtual void releaseSleepDelay() = 0;
    // True from holdSleepDelay() until releaseSleepDelay(), also while the system has
    // not answered yet.
    virtual bool isHoldingSleepDelay() const = 0;

    static std::shared_ptr<PowerEvents> shared() { return PlatformSlot<PowerEvents>::get(); }
    static void install(std::shared_ptr<PowerEvents> p) { PlatformSlot<PowerEvents>::install(std::move(p)); }

Q_SIGNALS:
    void willSleep();
    void didWake();
};

} // namespace platform
