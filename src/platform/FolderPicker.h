#pragma once

#include "platform/PlatformSlot.h"

#include <QString>

#include <optional>

namespace platform {

struct FolderPickerRequest {
    QString startFolder;
    QString title;
    QString message;
    QString prompt; // the confirm button
};

// A modal dialog in which the user picks one existing folder; it offers no way to create
// folders. GUI thread only.
class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    // The chosen folder's absolute path; nothing when the user cancels.
    virtual std::optional<QString> chooseFolder(const FolderPickerRequest& request) = 0;

    static std::shared_ptr<FolderPicker> shared() { return PlatformSlot<FolderPicker>::get(); }
    static void install(std::shared_ptr<FolderPicker> p) { PlatformSlot<FolderPicker>::install(std::move(p)); }
};

} // namespace platform
