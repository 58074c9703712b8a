#pragma once

#include "platform/LoginItem.h"
#include "platform/NetworkStoresDefault.h"
#include "platform/PreferredLanguages.h"

#include <QList>

#include <atomic>
#include <mutex>

namespace platform {

class FixedPreferredLanguages final : public PreferredLanguages {
public:
    explicit FixedPreferredLanguages(QStringList languages) : m_languages(std::move(languages)) {}
    QStringList preferredLanguages() const override { return m_languages; }

private:
    QStringList m_languages;
};

class RecordingLoginItem final : public LoginItem {
public:
    bool setRegistered(bool registered) override
    {
        calls.append(registered);
        m_registered = registered;
        // The failing flag decides the answer alone: the request is already logged and stored by
        // then.
        return !failing;
    }
    bool isRegistered() const override { return m_registered; }

    QList<bool> calls;
    bool failing = false;

private:
    bool m_registered = false;
};

class FakeNetworkStoresDefault final : public NetworkStoresDefault {
public:
    // The initial value is not a write, so it never shows up in writes().
    explicit FakeNetworkStoresDefault(std::optional<bool> initial = std::nullopt) : m_value(initial) {}

    std::optional<bool> read() const override
    {
        std::lock_guard lock(m_mutex);
        return m_value;
    }
    void write(bool preventStores) override
    {
        std::lock_guard lock(m_mutex);
        // Value and log change under one lock, so the last logged entry always matches what read()
        // gives.
        m_value = preventStores;
        m_writes.append(preventStores);
    }
    QList<bool> writes() const
    {
        std::lock_guard lock(m_mutex);
        return m_writes;
    }

private:
    mutable std::mutex m_mutex;
    std::optional<bool> m_value;
    QList<bool> m_writes;
};

} // namespace platform
