#pragma once

#include "platform/BiometricAuthenticator.h"

#include <QList>

#include <mutex>

namespace platform {

// A fingerprint check whose availability and outcome a test decides; it remembers the
// texts of every request it was asked to show.
class ScriptedBiometricAuthenticator final : public BiometricAuthenticator {
public:
    ScriptedBiometricAuthenticator(bool available, bool matches) : m_available(available), m_matches(matches) {}

    bool canEvaluatePolicy() override
    {
        std::lock_guard lock(m_mutex);
        return m_available;
    }
    bool evaluatePolicy(const BiometricPromptTexts& texts) override
    {
        std::lock_guard lock(m_mutex);
        m_requests.append(texts);
        return m_matches;
    }

    QList<BiometricPromptTexts> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    void clearRequests()
    {
        std::lock_guard lock(m_mutex);
        m_requests.clear();
    }

private:
    mutable std::mutex m_mutex;
    bool m_available;
    bool m_matches;
    QList<BiometricPromptTexts> m_requests;
};

} // namespace platform
