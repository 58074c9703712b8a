/*
 * Turns one snapshot of volumes and settings into the values the popup draws, keeping nothing
 * between calls. buildViewModel picks the active volume first, because that choice decides which
 * volume becomes a card and which become compact rows. The card then gathers its alert and its
 * tiles, while both forms share the same status line. A card's actions carry a copy of the volume,
 * so a click acts on the state the card was built from. Busy state is matched by volume id and
 * holds back only that volume's card.
 */
#include "menubar/popup/MenuBarPopupViewModel.h"

#include "core/text/DistributionTrack.h"
#include "core/text/L10n.h"
#include "core/text/Pick.h"

namespace popup {
namespace {

// There is no default case, so a compiler that checks enum switches can point out a state added
// later. The unmounted state leaves the switch and shares the final return with a value outside
// the enumerators.
QString badge(VolumeMountState state, const L10n& l10n)
{
    switch (state) {
    case VolumeMountState::mountedReadWrite:
        return l10n.readWriteBadge();
    case VolumeMountState::mountedReadOnly:
        return l10n.readOnlyBadge();
    case VolumeMountState::dirtyLocked:
        return l10n.dirtyLockedBadge();
    case VolumeMountState::unmounted:
        break;
    }
    return l10n.unmountedBadge();
}

// A card has room for one alert, so the order of the tests is the priority: a volume with both a
// dirty bit and a blocking process shows the repair. Where privileged disk operations are not
// supported, the dirty bit is passed over and the blocking process can still show.
std::optional<AlertButton> alertButton(const DiskVolume& volume, const L10n& l10n, bool busy)
{
    if (supportsPrivilegedDiskOperations && volume.hasDirtyBit)
        return AlertButton{.kind = AlertKind::repair,
                           .symbol = QStringLiteral("wrench.and.screwdriver.fill"),
                           .text = l10n.oneClickRepairAndMount(),
                           .tint = UiTint::orange,
                           .showsChevron = true,
                           .enabled = !busy,
                           .action = Repair{volume}};
    if (volume.blockingProcess)
        return AlertButton{.kind = AlertKind::blockingProcess,
                           .symbol = QStringLiteral("exclamationmark.lock.fill"),
                           .text = volume.blockingProcess->appName + QStringLiteral(" — ") + l10n.forceReleaseAndEject(),
                           .tint = UiTint::red,
                           .showsChevron = false,
                           .enabled = !busy,
                           .action = ForceRelease{volume}};
    return std::nullopt;
}

QList<Tile> tiles(const DiskVolume& volume, const Inputs& inputs, const L10n& l10n, bool busy)
{
    // An unmounted volume gets the remount tile alone and returns early, so what follows can
    // assume a mounted one.
    if (!volume.isMounted())
        return {Tile{.title = l10n.popoverRemount(),
                     .symbol = QStringLiteral("arrow.clockwise"),
                     .isLoading = busy,
                     .action = Remount{volume}}};

    // The title and symbol follow ejectCleans, whereas the action below carries the plain flag
    // from cleanGhostFirst. With the setting on and a writable drive without leftovers, the label
    // is the plain eject although the flag is true.
    const bool cleans = ejectCleans(volume, inputs.autoCleanGhostOnEject);
    // The caption does not depend on the setting: 3 leftovers on a writable drive are counted
    // under the tile even when automatic cleaning is off and the title is the plain eject.
    std::optional<QString> caption;
    if (volume.ghostFilesCount > 0 && volume.isWritable())
        caption = l10n.popoverGhostCount(volume.ghostFilesCount);
    return {
        Tile{.title = l10n.popoverOpenInFinder(),
             .symbol = QStringLiteral("folder"),
             .action = OpenInFinder{volume}},
        Tile{.title = cleans ? l10n.popoverCleanAndEject() : l10n.popoverEject(),
             .symbol = cleans ? QStringLiteral("trash") : QStringLiteral("eject"),
             .caption = caption,
             .isLoading = busy,
             .action = Eject{volume, cleanGhostFirst(volume, inputs.autoCleanGhostOnEject)}},
    };
}

Card card(const DiskVolume& volume, const Inputs& inputs, const L10n& l10n)
{
    // One id is held for the busy volume, and an unset id means that nothing is busy. The result
    // disables the alert and the tiles and puts the loading mark on the remount or eject tile.
    const bool busy = inputs.isBusyVolumeID && *inputs.isBusyVolumeID == volume.id();
    Card c{.volumeID = volume.id(),
           .icon = driveIconModel(volume),
           .name = volume.name,
           .status = statusLine(volume, inputs.language),
           .usedPercentage = volume.usedPercentage(),
           .isDirtyOrLocked = volume.hasDirtyBit,
           .sizeText = volume.formattedUsed() + QStringLiteral(" / ") + volume.formattedTotal(),
           .remainingText = l10n.popoverRemaining(volume.formattedFree()),
           .alert = alertButton(volume, l10n, busy),
           .tiles = tiles(volume, inputs, l10n, busy),
           .tilesEnabled = !busy};
    // Without a speed test the text stays unset rather than empty, which is how the size line
    // knows to leave out the dot as well.
    if (volume.speedTestResult)
        c.speedText = l10n.popoverSpeedShort(volume.speedTestResult->readMBps, volume.speedTestResult->writeMBps);
    return c;
}

CompactRow compactRow(const DiskVolume& volume, const Inputs& inputs, const L10n& l10n)
{
    CompactRow row{.volumeID = volume.id(),
                   .icon = driveIconModel(volume),
                   .name = volume.name,
                   .status = statusLine(volume, inputs.language),
                   .remainingText = l10n.popoverRemaining(volume.formattedFree()),
                   .action = SelectVolume{volume.id()}};
    // Joined after the row is filled because it reads the row's own texts, so a screen reader
    // hears the name, state and free space that are drawn.
    row.accessibleName = row.name + QStringLiteral(", ") + row.status.text + QStringLiteral(", ") + row.remainingText;
    return row;
}

} // namespace

QString listItemKey(const ListItem& item)
{
    // The prefix is part of the identity: a volume that turns from row to card changes its key and
    // so gets another widget. The caption's key is constant, which works because the list holds at
    // most one.
    if (const auto* c = std::get_if<Card>(&item))
        return QStringLiteral("card:") + c->volumeID;
    if (const auto* r = std::get_if<CompactRow>(&item))
        return QStringLiteral("row:") + r->volumeID;
    return QStringLiteral("caption");
}

std::optional<DiskVolume> activeVolume(const Inputs& inputs)
{
    // A selection whose volume has gone from both lists is not an error; the search falls through
    // to the defaults. With "B" selected and only "A" listed, "A" becomes the card.
    if (inputs.popupSelectedVolumeID) {
        for (const auto* list : {&inputs.externalVolumes, &inputs.networkVolumes})
            for (const DiskVolume& volume : *list)
                if (volume.id() == *inputs.popupSelectedVolumeID)
                    return volume;
    }
    if (!inputs.externalVolumes.isEmpty())
        return inputs.externalVolumes.first();
    if (!inputs.networkVolumes.isEmpty())
        return inputs.networkVolumes.first();
    return std::nullopt;
}

bool cleanGhostFirst(const DiskVolume&, bool autoCleanGhostOnEject)
{
    // Drives follow the automatic-clean setting as the notch panel's eject does; shares
    // always did.
    return autoCleanGhostOnEject;
}

bool ejectCleans(const DiskVolume& volume, bool autoCleanGhostOnEject)
{
    // A share counts as cleaned even with zero counted leftovers, while a drive needs at least
    // one. So a writable share with 0 gives true, a writable drive with 0 gives false, and with
    // the setting off both give false.
    return cleanGhostFirst(volume, autoCleanGhostOnEject) && volume.isWritable()
        && (volume.ghostFilesCount > 0 || volume.isNetworkShare);
}

StatusLine statusLine(const DiskVolume& volume, AppLanguage language)
{
    const L10n l10n{language};
    return {.dot = mountStateTint(volume.mountState),
            .text = rawValue(volume.fileSystem) + QStringLiteral(" · ") + badge(volume.mountState, l10n)};
}

ViewModel buildViewModel(const Inputs& inputs)
{
    const L10n l10n{inputs.language};
    ViewModel vm;
    vm.title = QStringLiteral("Brindleaf");
    vm.gearAccessibleName = l10n.popoverSettings();

    // Eject all is offered only while some volume, drive or share, is mounted. The loop goes over
    // pointers to the two lists, which avoids copying them.
    bool anyMounted = false;
    for (const auto* list : {&inputs.externalVolumes, &inputs.networkVolumes})
        for (const DiskVolume& volume : *list)
            anyMounted = anyMounted || volume.isMounted();
    vm.gearMenu = {
        MenuItem{.text = l10n.popoverSettings(), .action = OpenSettings{}},
        MenuItem{.text = l10n.openMainWindow(), .action = OpenConsole{}},
        MenuItem{},
        MenuItem{.text = l10n.popoverEjectAll() + QStringLiteral("    ") + inputs.ejectAllHotKeyText,
                 .enabled = anyMounted,
                 .action = EjectAll{}},
        MenuItem{},
        MenuItem{.text = l10n.quitApp(), .action = Quit{}},
    };

    // Either the empty state is set or the list is filled, never both.
    if (inputs.externalVolumes.isEmpty() && inputs.networkVolumes.isEmpty()) {
        vm.emptyState = EmptyState{.symbol = QStringLiteral("externaldrive"),
                                   .title = l10n.noExternalDrivesTitle(),
                                   .hint = inputs.autoMountNTFSReadWrite ? l10n.popoverEmptyHintAutoMount()
                                                                         : l10n.popoverEmptyHintManual()};
    } else {
        const std::optional<DiskVolume> active = activeVolume(inputs);
        // The test compares ids, not whole volumes, and the order of the input lists is kept: the
        // card opens in its own place instead of moving to the top.
        const auto item = [&](const DiskVolume& volume) -> ListItem {
            if (active && active->id() == volume.id())
                return card(volume, inputs, l10n);
            return compactRow(volume, inputs, l10n);
        };
        // The extra one is for the caption above the shares.
        vm.list.reserve(inputs.externalVolumes.size() + inputs.networkVolumes.size() + 1);
        for (const DiskVolume& volume : inputs.externalVolumes)
            vm.list.append(item(volume));
        if (!inputs.networkVolumes.isEmpty()) {
            // The margin parts the caption from the drives above it; when the list holds shares
            // only, the caption comes first and needs none.
            vm.list.append(Caption{.text = pick(inputs.language, "Network Shares", "網路共享"),
                                   .symbol = QStringLiteral("network"),
                                   .topMargin = inputs.externalVolumes.isEmpty() ? 0.0 : 4.0});
            for (const DiskVolume& volume : inputs.networkVolumes)
                vm.list.append(item(volume));
        }
    }

    // The action holds the value to set, not a request to flip: with the guard on it is
    // SetSleepGuard{false}, and running it twice still leaves the guard off.
    vm.sleepGuard = SleepGuardRow{.symbol = QStringLiteral("moon.zzz"),
                                  .label = l10n.popoverSleepGuardLabel(),
                                  .isOn = inputs.sleepGuardEnabled,
                                  .toggle = SetSleepGuard{!inputs.sleepGuardEnabled}};
    return vm;
}

} // namespace popup
