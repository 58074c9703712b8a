#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// The operating system's own implementation of an interface; each Linux source file
// specialises this for the interface it implements.
template <typename Interface>
std::shared_ptr<Interface> makeSystemImplementation();

// Every slot that has been used, so a test run can note what is installed and put exactly
// that back afterwards, whatever a test installed in between.
class PlatformSlotRegistry {
public:
    struct Entry {
        std::function<std::shared_ptr<void>()> read;
        std::function<void(std::shared_ptr<void>)> write;
    };
    // What each known slot holds (nothing where the system one would be made on next use).
    using Snapshot = std::vector<std::pair<const void*, std::shared_ptr<void>>>;

    static void add(const void* key, Entry entry);
    static Snapshot snapshot();
    // Puts back what the snapshot noted; a slot first used after it goes back to empty.
    static void restore(const Snapshot& snapshot);
};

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

    // What is installed now, without making the system one; nothing when none is.
    static std::shared_ptr<Interface> installed()
    {
        std::lock_guard lock(mutex());
        return slot();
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
        static const bool registered = [] {
            PlatformSlotRegistry::add(&s, {.read = [] { return std::static_pointer_cast<void>(installed()); },
                                           .write = [](std::shared_ptr<void> value) {
                                               install(std::static_pointer_cast<Interface>(std::move(value)));
                                           }});
            return true;
        }();
        (void)registered;
        return s;
    }
};

} // namespace platform
