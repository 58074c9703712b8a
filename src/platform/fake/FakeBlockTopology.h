/*
 * Keeps one topology behind a mutex and hands out copies, so a test can swap it from one thread
 * while another reads, and a reader's copy is unaffected by a later swap.
 */
#pragma once

#include "platform/BlockTopology.h"

#include <mutex>

namespace platform {

// A block-device topology set by the test.
class FakeBlockTopologySource final : public BlockTopologySource {
public:
    explicit FakeBlockTopologySource(BlockTopology topology = {}) : m_topology(std::move(topology)) {}

    BlockTopology topology() const override
    {
        std::lock_guard lock(m_mutex);
        return m_topology;
    }
    void setTopology(BlockTopology topology)
    {
        std::lock_guard lock(m_mutex);
        m_topology = std::move(topology);
    }

private:
    mutable std::mutex m_mutex;
    BlockTopology m_topology;
};

} // namespace platform
