#pragma once

#include <memory>
#include <mutex>

namespace platform {

// The operating system's own implementation of an interface; each Linux source file
// specialises this for the interface it implements.
template <typename Interface>
std::shared_ptr<Interface> makeSystemImplementation();

// One process-wide implementation per platform interface. The system one is created on
// first use; tests install a fake before the code under test asks for it.
template <typename Interface>
class PlatformSlot {
public:
    static std::shared_ptr<Interface> get()
    {
        std::lock_guard lock(mutex());
        auto& current = slot();
        if (!current)
            current = makeSystemImplementation<Interface>();
        return current;
    }

    // Passing nullptr goes back to the system implementation on the next get().
    static void install(std::shared_ptr<Interface> implementation)
    {
        std::lock_guard lock(mutex());
        slot() = std::move(implementation);
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::shared_ptr<Interface>& slot()
    {
        static std::shared_ptr<Interface> s;
        return s;
    }
};

} // namespace platform
