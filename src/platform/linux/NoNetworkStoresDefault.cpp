#include "platform/NetworkStoresDefault.h"

namespace platform {

namespace {

// Linux desktops have no such switch and their file managers never write these files on
// network volumes, so there is nothing to read and nothing to change.
class NoNetworkStoresDefault final : public NetworkStoresDefault {
public:
    std::optional<bool> read() const override { return std::nullopt; }
    void write(bool) override {}
};

} // namespace

template <>
std::shared_ptr<NetworkStoresDefault> makeSystemImplementation<NetworkStoresDefault>()
{
    return std::make_shared<NoNetworkStoresDefault>();
}

} // namespace platform
