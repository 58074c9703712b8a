/*
 * Serves mount entries and capacities from two separate stores under one mutex. Setting one leaves
 * the other alone, so a path may have capacities without an entry, or the reverse.
 */
#pragma once

#include "platform/MountTable.h"

#include <QMap>

#include <mutex>

namespace platform {

// A mount table and capacities set by the test.
class FakeMountTable final : public MountTable {
public:
    QList<MountEntry> entries() const override
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }
    std::optional<FileSystemStats> stats(const QString& path) const override
    {
        std::lock_guard lock(m_mutex);
        // The path must equal the one given to setStats; a file below a mount point does not find
        // that mount's capacities.
        if (auto it = m_stats.find(path); it != m_stats.end())
            return *it;
        return std::nullopt;
    }

    void setEntries(QList<MountEntry> entries)
    {
        std::lock_guard lock(m_mutex);
        m_entries = std::move(entries);
    }
    void setStats(const QString& path, std::optional<FileSystemStats> stats)
    {
        std::lock_guard lock(m_mutex);
        // Passing nothing forgets the path, so stats() fails for it again.
        if (stats)
            m_stats.insert(path, *stats);
        else
            m_stats.remove(path);
    }

private:
    mutable std::mutex m_mutex;
    QList<MountEntry> m_entries;
    QMap<QString, FileSystemStats> m_stats;
};

} // namespace platform
