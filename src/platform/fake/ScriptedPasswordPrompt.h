#pragma once

#include "platform/PasswordPrompt.h"

#include <QList>

#include <mutex>

namespace platform {

// Answers each alert with the next scripted reply (a typed text, or nothing for Cancel);
// once the script is used up every further alert is cancelled. Records the texts shown.
class ScriptedPasswordPrompt final : public PasswordPrompt {
public:
    explicit ScriptedPasswordPrompt(QList<std::optional<QString>> replies = {}) : m_replies(std::move(replies)) {}

    std::optional<QString> askForPassword(const PasswordAlertTexts& texts) override
    {
        std::lock_guard lock(m_mutex);
        m_shown.append(texts);
        if (m_replies.isEmpty())
            return std::nullopt;
        return m_replies.takeFirst();
    }

    void setReplies(QList<std::optional<QString>> replies)
    {
        std::lock_guard lock(m_mutex);
        m_replies = std::move(replies);
    }
    QList<PasswordAlertTexts> shown() const
    {
        std::lock_guard lock(m_mutex);
        return m_shown;
    }
    void clearShown()
    {
        std::lock_guard lock(m_mutex);
        m_shown.clear();
    }

private:
    mutable std::mutex m_mutex;
    QList<std::optional<QString>> m_replies;
    QList<PasswordAlertTexts> m_shown;
};

} // namespace platform
