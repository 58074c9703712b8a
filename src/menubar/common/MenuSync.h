#pragma once

#include "menubar/popup/PopupAction.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QMenu;

namespace popup {

// One entry of a menu the menu bar surfaces show (the popup's gear menu, the tray menu).
struct MenuItem {
    QString text; // empty for a separator
    bool enabled = true;
    std::optional<Action> action;
    bool isSeparator() const { return !action; }
    bool operator==(const MenuItem&) const = default;
};

// Brings `menu` to `items`. A menu of the same shape is changed entry by entry (so an entry
// keeps its identity, its focus and any open state); otherwise it is laid out afresh. Each
// entry, when chosen, hands its action to `onAction`.
void syncMenu(QMenu& menu, const QList<MenuItem>& items, const std::function<void(const Action&)>& onAction);

} // namespace popup
