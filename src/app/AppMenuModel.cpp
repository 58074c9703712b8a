/*
 * Builds the application menu and the Drive menu as plain values from one set of inputs. Neither
 * function keeps state, so a caller asks again after a change and applies the new result. The
 * number and order of items are the same for all inputs; only titles, texts and enabled flags
 * vary, which lets AppMenuBar update its actions in place.
 */
#include "app/AppMenuModel.h"

#include "core/text/L10n.h"
#include "core/text/Pick.h"
#include "updates/UpdatesMenuCommands.h"

AppMenu applicationMenu(const AppMenuInputs& inputs)
{
    const L10n l10n{inputs.language};
    AppMenu menu{.title = QStringLiteral("Brindleaf")};
    menu.items.append({.text = pick(inputs.language, "About Brindleaf", "關於 Brindleaf"),
                       .command = AppMenuCommand::about});
    // Shown on both distribution tracks.
    menu.items.append({.text = updatesMenu::checkForUpdatesTitle(inputs.language),
                       .command = AppMenuCommand::checkForUpdates});
    menu.items.append({.text = updatesMenu::reportAnIssueTitle(inputs.language),
                       .command = AppMenuCommand::reportAnIssue});
    // An item without a command is what isSeparator() recognises.
    menu.items.append(AppMenuItem{});
    menu.items.append({.text = l10n.quitApp(),
                       .command = AppMenuCommand::quit,
                       .shortcut = QKeySequence(Qt::CTRL | Qt::Key_Q)});
    return menu;
}

AppMenu driveMenu(const AppMenuInputs& inputs)
{
    const L10n l10n{inputs.language};
    const std::optional<DiskVolume>& selected = inputs.selectedVolume;
    // False without a selection, so the eject item's "mounted &&" also keeps it from reading
    // isExternal through an empty optional. A mounted internal disk gives open on and eject off.
    // Refresh and eject-all leave enabled at its default, true, whatever is selected.
    const bool mounted = selected && selected->isMounted();
    return AppMenu{
        .title = l10n.driveMenuTitle(),
        .items = {
            {.text = l10n.menuOpenInFinder(),
             .command = AppMenuCommand::openInFinder,
             .shortcut = QKeySequence(Qt::CTRL | Qt::Key_O),
             .enabled = mounted},
            {.text = l10n.menuEjectSelected(),
             .command = AppMenuCommand::ejectSelected,
             .shortcut = QKeySequence(Qt::CTRL | Qt::Key_E),
             .enabled = mounted && selected->isExternal},
            {},
            {.text = l10n.menuRefresh(),
             .command = AppMenuCommand::refresh,
             .shortcut = QKeySequence(Qt::CTRL | Qt::Key_R)},
            // The global hot key does the same; the item has no key of its own.
            {.text = l10n.popoverEjectAll() + QStringLiteral("    ") + inputs.ejectAllHotKeyText,
             .command = AppMenuCommand::ejectAll},
        },
    };
}
