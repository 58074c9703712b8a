/*
 * Keeps the current values in a map and, beside it, an ordered log of changes made through
 * setObject and removeObject. Both are updated under one lock, so their order agrees. Initial
 * values are not logged.
 */
#pragma once

#include "platform/UserDefaults.h"

#include <QList>
#include <QPair>
#include <QVariantMap>

#include <mutex>

namespace platform {

// User defaults in memory, with a log of every write so tests can see each assignment.
class InMemoryUserDefaults final : public UserDefaults {
public:
    explicit InMemoryUserDefaults(QVariantMap initial = {}) : m_values(std::move(initial)) {}

    QVariant object(const QString& key) const override
    {
        std::lock_guard lock(m_mutex);
        // An absent key yields an invalid QVariant, the map's default value.
        return m_values.value(key);
    }
    void setObject(const QString& key, const QVariant& value) override
    {
        std::lock_guard lock(m_mutex);
        m_values.insert(key, value);
        m_writes.append({key, value});
    }
    void removeObject(const QString& key) override
    {
        std::lock_guard lock(m_mutex);
        m_values.remove(key);
        // A removal is logged as an invalid QVariant, even when the key was not there.
        m_writes.append({key, QVariant()});
    }

    QList<QPair<QString, QVariant>> writes() const
    {
        std::lock_guard lock(m_mutex);
        return m_writes;
    }
    QVariantMap values() const
    {
        std::lock_guard lock(m_mutex);
        return m_values;
    }

private:
    mutable std::mutex m_mutex;
    QVariantMap m_values;
    QList<QPair<QString, QVariant>> m_writes;
};

} // namespace platform
