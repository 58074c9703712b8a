#pragma once

#include "platform/PlatformSlot.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

enum class AlertStyle { informational, warning, critical };

// What a modal question shows: a headline, a line of explanation and its buttons, the first
// being the default and the last the one Escape presses.
struct AlertRequest {
    AlertStyle style = AlertStyle::informational;
    QString messageText;
    QString informativeText;
    QStringList buttonTitles;

    bool operator==(const AlertRequest&) const = default;
};

// A modal alert in front of the application's windows. Call it on the GUI thread: it runs a
// nested event loop until the user answers, so timers and events go on meanwhile.
class ModalAlert {
public:
    virtual ~ModalAlert() = default;

    // The index of the button the user pressed; nothing when the alert was closed another
    // way or could not be shown.
    virtual std::optional<qsizetype> runModal(const AlertRequest& request) = 0;

    static std::shared_ptr<ModalAlert> shared() { return PlatformSlot<ModalAlert>::get(); }
    static void install(std::shared_ptr<ModalAlert> a) { PlatformSlot<ModalAlert>::install(std::move(a)); }
};

} // namespace platform
