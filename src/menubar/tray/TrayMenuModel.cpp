/*
 * Builds the tray menu as a plain list from the inputs alone: one eject entry for each mounted
 * volume in input order, then eject all, the window and settings entries, and quit.
 * Default-constructed items divide the groups.
 */
#include "menubar/tray/TrayMenuModel.h"

#include "core/text/L10n.h"
#include "menubar/popup/MenuBarPopupViewModel.h"

QList<TrayMenuItem> trayMenuItems(const TrayMenuInputs& inputs)
{
    const L10n l10n{inputs.language};
    QList<TrayMenuItem> items;
    bool anyMounted = false;
    for (const DiskVolume& volume : inputs.ejectableVolumes) {
        if (!volume.isMounted())
            continue;
        anyMounted = true;
        // Worded and flagged as the popup card's eject tile of the same volume.
        const bool clean = popup::cleanGhostFirst(volume, inputs.autoCleanGhostOnEject);
        // The wording comes from ejectCleans() and the action's flag from cleanGhostFirst(), both
        // given the same setting, so a change to one needs a look at the other.
        const QString verb = popup::ejectCleans(volume, inputs.autoCleanGhostOnEject) ? l10n.popoverCleanAndEject() : l10n.popoverEject();
        items.append({.text = verb + QStringLiteral(" — ") + volume.name,
                      .action = popup::Eject{volume, clean}});
    }
    // Without volume entries this divider would open the menu.
    if (anyMounted)
        items.append(TrayMenuItem{});
    // Eject all stays in the menu when nothing is mounted, but disabled.
    items.append({.text = l10n.popoverEjectAll() + QStringLiteral("    ") + inputs.ejectAllHotKeyText,
                  .enabled = anyMounted,
                  .action = popup::EjectAll{}});
    items.append(TrayMenuItem{});
    items.append({.text = l10n.openMainWindow(), .action = popup::OpenConsole{}});
    items.append({.text = l10n.popoverSettings(), .action = popup::OpenSettings{}});
    items.append(TrayMenuItem{});
    items.append({.text = l10n.quitApp(), .action = popup::Quit{}});
    return items;
}
