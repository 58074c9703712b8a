#pragma once

#include "platform/PowerEvents.h"

namespace platform {

// Sleep and wake on demand, and a record of the sleep delay.
class FakePowerEvents final : public PowerEvents {
public:
    void holdSleepDelay() override
    {
        ++holdCount;
        m_isHolding = true;
    }
    void releaseSleepDelay() override
    {
        ++releaseCount;
        m_isHolding = false;
    }
    bool isHoldingSleepDelay() const override { return m_isHolding; }

    void announceSleep() { Q_EMIT willSleep(); }
    void announceWake() { Q_EMIT didWake(); }

    int holdCount = 0;
    int releaseCount = 0;

private:
    bool m_isHolding = false;
};

} // namespace platform
