#pragma once

#include "platform/HotKeyGrabber.h"

namespace platform {

// A key that is pressed on demand; the grab succeeds unless told otherwise.
class FakeHotKeyGrabber final : public HotKeyGrabber {
public:
    bool grabEjectAllKey() override
    {
        ++grabCount;
        return grants;
    }

    void press() { Q_EMIT ejectAllKeyPressed(); }

    bool grants = true;
    int grabCount = 0;
};

} // namespace platform
