/*
 * Names the two actions that keep the popup open; a new one closes it.
 */
#include "menubar/popup/PopupAction.h"

namespace popup {

bool closesPopup(const Action& action)
{
    return !std::holds_alternative<SelectVolume>(action) && !std::holds_alternative<SetSleepGuard>(action);
}

} // namespace popup
