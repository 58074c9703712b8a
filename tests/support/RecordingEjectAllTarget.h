#pragma once

#include "services/hotkey/EjectAllTarget.h"

// Counts the eject-all requests the hot key starts.
class RecordingEjectAllTarget final : public EjectAllTarget {
public:
    bool isAlive() const override { return alive; }
    QCoro::Task<> requestEjectAll() override
    {
        ++requests;
        co_return;
    }

    bool alive = true;
    int requests = 0;
};
