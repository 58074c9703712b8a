#pragma once

#include "platform/VolumeEvents.h"

namespace platform {

// Volume events a test sends by hand: Q_EMIT events->didMount("/media/user/STICK").
class FakeVolumeEvents final : public VolumeEvents {
    Q_OBJECT
};

} // namespace platform
