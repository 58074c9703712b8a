/*
 * Updates a live menu from a list of items. It compares the shape first, meaning the number of
 * entries and where the separators fall, and rebuilds the menu on a mismatch. Then it writes text,
 * state and action into the entries, freshly built or not.
 */
#include "menubar/common/MenuSync.h"

#include <QAction>
#include <QMenu>

namespace popup {
namespace {

// A menu entry that keeps a copy of what it does.
class ActionEntry final : public QAction {
public:
    using QAction::QAction;
    Action action = Quit{};
};

} // namespace

void syncMenu(QMenu& menu, const QList<MenuItem>& items, const std::function<void(const Action&)>& onAction)
{
    QList<QAction*> actions = menu.actions();
    bool sameShape = actions.size() == items.size();
    for (qsizetype i = 0; sameShape && i < actions.size(); ++i)
        sameShape = actions[i]->isSeparator() == items[i].isSeparator();
    if (!sameShape) {
        menu.clear();
        for (const MenuItem& item : items) {
            if (item.isSeparator()) {
                menu.addSeparator();
                continue;
            }
            auto* entry = new ActionEntry(&menu);
            // Reads the action when the entry is chosen, so later syncs can replace it without
            // reconnecting. The entry keeps the onAction it was laid out with.
            QObject::connect(entry, &QAction::triggered, &menu, [entry, onAction] {
                if (onAction)
                    onAction(entry->action);
            });
            menu.addAction(entry);
        }
        actions = menu.actions();
    }
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const MenuItem& item = items[i];
        auto* entry = dynamic_cast<ActionEntry*>(actions[i]);
        if (item.isSeparator() || !entry)
            continue;
        QString text = item.text;
        // A text with "&" would otherwise lose it to a mnemonic.
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        if (entry->text() != text)
            entry->setText(text);
        entry->setEnabled(item.enabled);
        // The action is present here, because an item without one is a separator and was skipped
        // above.
        entry->action = *item.action;
    }
}

} // namespace popup
