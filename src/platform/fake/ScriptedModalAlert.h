#pragma once

#include "platform/ModalAlert.h"

#include <QList>

namespace platform {

// Answers every alert with the button the test chose (nothing: closed without an answer)
// and remembers what each alert showed. Never blocks.
class ScriptedModalAlert final : public ModalAlert {
public:
    explicit ScriptedModalAlert(std::optional<qsizetype> answer = std::nullopt) : m_answer(answer) {}

    std::optional<qsizetype> runModal(const AlertRequest& request) override
    {
        shown.append(request);
        return m_answer;
    }

    void setAnswer(std::optional<qsizetype> answer) { m_answer = answer; }

    QList<AlertRequest> shown;

private:
    std::optional<qsizetype> m_answer;
};

} // namespace platform
