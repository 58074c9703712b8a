#include "app/AppMenuModel.h"

#include "core/text/L10n.h"

namespace {

QString pick(AppLanguage language, const char* en, const char* zh)
{
    return language == AppLanguage::zhHant ? QString::fromUtf8(zh) : QString::fromUtf8(en);
}

} // namespace

AppMenu applicationMenu(const AppMenuInputs& inputs)
{
    const L10n l10n{inputs.language};
    AppMenu menu{.title = QStringLiteral("Brindleaf")};
    menu.items.append({.text = pick(inputs.language, "About Brindleaf", "關於 Brindleaf"),
                       .command = AppMenuCommand::about});
    // ---- Hook for the updates work: "Check for Updates..." and "Report an Issue..." are
    // ---- appended here, right after the About item.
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
