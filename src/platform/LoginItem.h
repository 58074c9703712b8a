#pragma once

#include "platform/PlatformSlot.h"

namespace platform {

// Starting the application when the user logs in. Failures are the caller's to ignore:
// registration is best effort.
class LoginItem {
public:
    virtual ~LoginItem() = default;
    // Returns false when the change could not be made.
    virtual bool setRegistered(bool registered) = 0;
    virtual bool isRegistered() const = 0;

    static std::shared_ptr<LoginItem> shared() { return PlatformSlot<LoginItem>::get(); }
    static void install(std::shared_ptr<LoginItem> l) { PlatformSlot<LoginItem>::install(std::move(l)); }
};

} // namespace platform
