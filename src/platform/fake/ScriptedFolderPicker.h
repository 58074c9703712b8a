#pragma once

#include "platform/FolderPicker.h"

#include <QList>

namespace platform {

// Answers every dialog with a preset folder (or a cancel) and records what was asked.
class ScriptedFolderPicker final : public FolderPicker {
public:
    explicit ScriptedFolderPicker(std::optional<QString> chosenFolder = std::nullopt) : answer(std::move(chosenFolder)) {}

    std::optional<QString> chooseFolder(const FolderPickerRequest& request) override
    {
        requests.append(request);
        return answer;
    }

    std::optional<QString> answer;
    QList<FolderPickerRequest> requests;
};

} // namespace platform
