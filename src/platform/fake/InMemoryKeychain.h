/*
 * Stores secrets in a map keyed by service and account together, so one account name under two
 * services makes two items. The three overridden calls go through the log; setItem and item reach
 * the same map without logging, so a test can prepare and check items without disturbing the
 * recorded order.
 */
#pragma once

#include "platform/Keychain.h"

#include <QMap>
#include <QPair>
#include <QStringList>

#include <mutex>

namespace platform {

// A keychain in memory that logs each call as "read", "add" or "delete", in order.
class InMemoryKeychain final : public Keychain {
public:
    std::optional<QByteArray> readGenericPassword(const QString& service, const QString& account) override
    {
        std::lock_guard lock(m_mutex);
        // Logged before the lookup, so a read that finds nothing is recorded too.
        m_calls.append(QStringLiteral("read"));
        const auto it = m_items.constFind({service, account});
        if (it == m_items.constEnd())
            return std::nullopt;
        return *it;
    }
    bool addGenericPassword(const QString& service, const QString& account, const QByteArray& data) override
    {
        std::lock_guard lock(m_mutex);
        m_calls.append(QStringLiteral("add"));
        // Adding over an existing item replaces its data and still reports success.
        m_items.insert({service, account}, data);
        return true;
    }
    bool deleteGenericPassword(const QString& service, const QString& account) override
    {
        std::lock_guard lock(m_mutex);
        m_calls.append(QStringLiteral("delete"));
        // False when there was no such item, though the attempt is in the log either way.
        return m_items.remove({service, account}) > 0;
    }

    void setItem(const QString& service, const QString& account, const QByteArray& data)
    {
        std::lock_guard lock(m_mutex);
        m_items.insert({service, account}, data);
    }
    std::optional<QByteArray> item(const QString& service, const QString& account) const
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_items.constFind({service, account});
        if (it == m_items.constEnd())
            return std::nullopt;
        return *it;
    }
    QStringList calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    void clearCalls()
    {
        std::lock_guard lock(m_mutex);
        // Only the log is emptied; the items stay, so a test can look at the calls of one later
        // step.
        m_calls.clear();
    }

private:
    mutable std::mutex m_mutex;
    QMap<QPair<QString, QString>, QByteArray> m_items;
    QStringList m_calls;
};

} // namespace platform
