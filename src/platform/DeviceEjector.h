#pragma once

#include "platform/PlatformSlot.h"

#include <QString>

namespace platform {

// The desktop's "unmount and eject": takes the volume mounted at a path off the system and
// then lets go of the device it lives on (powers the drive off, detaches a loop device), as
// a file manager's eject button does.
class DeviceEjector {
public:
    virtual ~DeviceEjector() = default;

    // True when the volume at mountPath was unmounted (never lazily: a mount that is still
    // in use stays and the answer is false). Letting go of the device afterwards is best
    // effort and does not change the answer. Blocking: call it from a worker thread.
    virtual bool unmountAndEjectDevice(const QString& mountPath) = 0;

    static std::shared_ptr<DeviceEjector> shared() { return PlatformSlot<DeviceEjector>::get(); }
    static void install(std::shared_ptr<DeviceEjector> e) { PlatformSlot<DeviceEjector>::install(std::move(e)); }
};

} // namespace platform
