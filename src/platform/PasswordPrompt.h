#pragma once

#include "platform/PlatformSlot.h"

#include <QString>

#include <optional>

namespace platform {

struct PasswordAlertTexts {
    QString messageText;
    QString informativeText;
    QString okTitle;
    QString cancelTitle;
    QString placeholder;
};

// The modal alert that asks for the user's login password. Callable from any thread: the
// alert itself always runs on the GUI thread and the caller waits until it is closed.
class PasswordPrompt {
public:
    virtual ~PasswordPrompt() = default;

    // The typed text (possibly empty) when the user confirmed, nothing otherwise.
    virtual std::optional<QString> askForPassword(const PasswordAlertTexts& texts) = 0;

    static std::shared_ptr<PasswordPrompt> shared() { return PlatformSlot<PasswordPrompt>::get(); }
    static void install(std::shared_ptr<PasswordPrompt> p) { PlatformSlot<PasswordPrompt>::install(std::move(p)); }
};

} // namespace platform
