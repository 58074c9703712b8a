/*
 * Holds the latest output only, each replacement overwriting the one before, with content and
 * count changed under the same lock.
 */
#pragma once

#include "platform/PrivilegedCommandLog.h"

#include <mutex>

namespace platform {

// The privileged command log kept in memory, counting how often it was replaced.
class InMemoryPrivilegedCommandLog final : public PrivilegedCommandLog {
public:
    // Initial contents do not count as a write, so writeCount() starts at 0 even when there is
    // something to read.
    explicit InMemoryPrivilegedCommandLog(std::optional<QByteArray> initial = std::nullopt) : m_contents(std::move(initial)) {}

    void replaceContents(const QByteArray& output) override
    {
        std::lock_guard lock(m_mutex);
        m_contents = output;
        // Counts replacements with identical bytes as well.
        ++m_writeCount;
    }
    std::optional<QByteArray> contents() const override
    {
        std::lock_guard lock(m_mutex);
        return m_contents;
    }
    int writeCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_writeCount;
    }

private:
    mutable std::mutex m_mutex;
    std::optional<QByteArray> m_contents;
    int m_writeCount = 0;
};

} // namespace platform
