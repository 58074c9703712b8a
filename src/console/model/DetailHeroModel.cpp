/*
 * Works out what the hero card shows for a volume and which actions it offers. heroCardModel
 * derives a few conditions first, such as busy and the read-write offer, and passes them to the
 * helpers that build the action row and the leftover-file pill. The clean flag is computed once
 * per model and decides both the eject button's label and the value its click sends, so the two
 * cannot differ.
 */
#include "console/model/VolumeDetailModel.h"

#include "core/text/L10n.h"

// The hero card of the detail page.

namespace {

// The buttons of the action row differ just in prominence, weight and side inset; the remaining
// values are shared.
ButtonLook actionLook(bool prominent, bool semibold, double insetH)
{
    return {.style = prominent ? ButtonLook::Style::prominent : ButtonLook::Style::bordered,
            .tint = UiTint::blue,
            .fontSize = 13,
            .weight = semibold ? QFont::DemiBold : QFont::Medium,
            .insetH = insetH,
            .insetV = 4,
            .large = true};
}

// A drive reads like "USB · /dev/disk4s1". A share shows its network source after the bus, or its
// mount point if there is no source, or nothing more if both are absent.
QString subtitleOf(const DiskVolume& v)
{
    if (v.isNetworkShare)
        return v.connectionBus + QStringLiteral(" · ") + v.networkSource.value_or(v.mountPoint.value_or(QString()));
    return v.connectionBus + QStringLiteral(" · /dev/") + v.bsdName;
}

// Leading buttons sit on the left of the row and trailing ones on the right. Opening the volume is
// not tied to busy, while the other buttons are disabled during an action.
ActionRowModel actionRow(const DetailInputs& in, bool busy, bool readWriteOffer, bool cleanFlag, const L10n& l10n)
{
    const DiskVolume& v = in.volume;
    ActionRowModel row;
    row.showsSpinner = busy;
    // An unmounted volume gets the mount button alone, with the spinner right beside it; the early
    // return keeps out the buttons that need a mounted volume.
    if (!v.isMounted()) {
        row.leading.append({.action = ConsoleActionKind::mount,
                            .text = l10n.remountDrive(),
                            .symbol = QStringLiteral("arrow.clockwise.circle.fill"),
                            .look = actionLook(true, true, 8),
                            .isEnabled = !busy});
        row.spinnerAfterLeading = true;
        return row;
    }
    row.leading.append({.action = ConsoleActionKind::openInFinder,
                        .text = l10n.openInFinder(),
                        .symbol = QStringLiteral("folder.fill"),
                        .look = actionLook(false, false, 6)});
    if (readWriteOffer)
        row.leading.append({.action = ConsoleActionKind::enableReadWrite,
                            .text = l10n.enableReadWrite(),
                            .symbol = QStringLiteral("lock.open.fill"),
                            .look = actionLook(true, true, 6),
                            .isEnabled = !busy});
    // Eject takes the plain look when the read-write button is there, so the row has at most one
    // prominent button.
    if (v.isExternal) {
        // The label says what the click really does: it follows the flag it passes.
        row.trailing.append({.action = ConsoleActionKind::eject,
                             .text = cleanFlag ? l10n.cleanAndEject() : l10n.simpleEject(),
                             .symbol = cleanFlag ? QStringLiteral("sparkles") : QStringLiteral("eject.fill"),
                             .look = readWriteOffer ? actionLook(false, false, 6) : actionLook(true, true, 8),
                             .isEnabled = !busy,
                             .cleanGhostFirst = cleanFlag});
    }
    return row;
}

GhostPillModel ghostPill(const DiskVolume& v, const L10n& l10n)
{
    // A count below 1 is treated as none, negative values included.
    const bool none = v.ghostFilesCount < 1;
    GhostPillModel pill{.symbol = none ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("leaf.fill"),
                        .symbolTint = none ? UiTint::green : UiTint::blue,
                        .text = l10n.ghostFilesFoundBadge(v.ghostFilesCount, v.formattedGhostBytes()),
                        .tooltip = l10n.ghostCleanTooltip()};
    // Cleaning needs files to remove and a writable volume: 12 files on a read-only volume give
    // the blue leaf and the count, but no button.
    if (!none && v.isWritable())
        pill.cleanNow = DetailButtonModel{.action = ConsoleActionKind::cleanGhostFiles,
                                          .text = l10n.cleanGhostFilesNow(),
                                          .look = {.style = ButtonLook::Style::borderless,
                                                   .tint = UiTint::blue,
                                                   .fontSize = 11,
                                                   .weight = QFont::DemiBold,
                                                   .insetH = 2,
                                                   .insetV = 1}};
    return pill;
}

} // namespace

// Says whether ejecting should clean first. Files found are enough on any writable volume, while
// the automatic setting counts only for shares: with no files found and the setting on, a writable
// share gives true and a local drive false. A volume that is not writable gives false in every
// case, even with 5 files found.
bool detailCleanFlag(const DiskVolume& v, bool autoCleanGhostOnEject)
{
    return (v.ghostFilesCount > 0 || (v.isNetworkShare && autoCleanGhostOnEject)) && v.isWritable();
}

HeroCardModel heroCardModel(const DetailInputs& in)
{
    const DiskVolume& v = in.volume;
    const L10n l10n{in.language};
    const bool busy = in.busyVolumeID && *in.busyVolumeID == v.id();
    const bool dirtyOrLocked = v.hasDirtyBit || v.mountState == VolumeMountState::dirtyLocked;
    // Offered only for an NTFS volume that cannot be written yet. The dirty bit rules it out, as
    // such a volume gets the repair banner instead. The offer shows only while mounted, since
    // actionRow returns earlier otherwise.
    const bool readWriteOffer = in.privileged && v.fileSystem == FileSystemFormat::ntfs && !v.isWritable() && !v.hasDirtyBit;

    HeroCardModel hero{.icon = driveIconModel(v),
                       .name = v.name,
                       .subtitle = subtitleOf(v),
                       .badge = statusBadgeModel(v, l10n),
                       .showsToolsMenu = v.isExternal && in.isSafeExternalTarget,
                       .toolsTooltip = l10n.moreToolsTooltip(),
                       .storageBar = storageBarModel(v.usedPercentage(), dirtyOrLocked),
                       .storageSummary = l10n.storageSummary(v.formattedUsed(), v.formattedTotal(), v.formattedFree())};
    if (v.isDemo)
        hero.demoCapsule = l10n.demoModeActive();
    // Without the tools menu the item list stays empty. Rename comes first whenever the menu
    // exists, so the divider before the format item has something above it.
    if (hero.showsToolsMenu) {
        hero.toolsItems.append({.action = ConsoleActionKind::rename, .text = l10n.menuRenameVolume(), .symbol = QStringLiteral("pencil")});
        if (in.privileged)
            hero.toolsItems.append({.action = ConsoleActionKind::format,
                                    .text = l10n.menuFormatVolume(),
                                    .symbol = QStringLiteral("trash"),
                                    .isDestructive = true,
                                    .dividerBefore = true});
    }
    if (v.speedTestResult)
        hero.speedSummary = l10n.speedResultSummary(v.speedTestResult->readMBps, v.speedTestResult->writeMBps);
    // Both conditions are needed, so an internal or unmounted volume has no pill, whatever its
    // file count.
    if (v.isExternal && v.isMounted())
        hero.ghostPill = ghostPill(v, l10n);
    hero.actions = actionRow(in, busy, readWriteOffer, detailCleanFlag(v, in.autoCleanGhostOnEject), l10n);
    return hero;
}
