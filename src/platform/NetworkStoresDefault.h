#pragma once

#include "platform/PlatformSlot.h"

#include <optional>

namespace platform {

// The desktop's own switch that keeps its file manager from writing folder-settings files
// on network volumes. A platform without such a switch reads nothing and writes nothing.
class NetworkStoresDefault {
public:
    virtual ~NetworkStoresDefault() = default;
    // std::nullopt when the switch cannot be read (not set, or no such switch).
    virtual std::optional<bool> read() const = 0;
    // Blocking; failures are ignored.
    virtual void write(bool preventStores) = 0;

    static std::shared_ptr<NetworkStoresDefault> shared() { return PlatformSlot<NetworkStoresDefault>::get(); }
    static void install(std::shared_ptr<NetworkStoresDefault> n) { PlatformSlot<NetworkStoresDefault>::install(std::move(n)); }
};

} // namespace platform
