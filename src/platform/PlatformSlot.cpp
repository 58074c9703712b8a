/*
 * Keeps one process-wide list of slots, each a key with type-erased functions to read and write
 * it. A slot adds itself on its first use; snapshot() and restore() copy the list under the lock,
 * then call into the slots without it.
 */
#include "platform/PlatformSlot.h"

#include <algorithm>

namespace platform {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::pair<const void*, PlatformSlotRegistry::Entry>> entries;
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

void PlatformSlotRegistry::add(const void* key, Entry entry)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.entries.emplace_back(key, std::move(entry));
}

PlatformSlotRegistry::Snapshot PlatformSlotRegistry::snapshot()
{
    std::vector<std::pair<const void*, Entry>> entries;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        entries = r.entries;
    }
    // A slot's first use calls add() while holding the slot's own mutex. Reading slots under the
    // registry's mutex would take the two locks in the opposite order and could deadlock.
    Snapshot result;
    for (const auto& [key, entry] : entries)
        result.emplace_back(key, entry.read());
    return result;
}

void PlatformSlotRegistry::restore(const Snapshot& snapshot)
{
    std::vector<std::pair<const void*, Entry>> entries;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        entries = r.entries;
    }
    // Slots are written outside the registry's lock: each write takes its slot's own lock.
    for (const auto& [key, entry] : entries) {
        const auto noted = std::find_if(snapshot.begin(), snapshot.end(),
                                        [key = key](const auto& item) { return item.first == key; });
        entry.write(noted == snapshot.end() ? nullptr : noted->second);
    }
}

} // namespace platform
