/*
 * Builds the contents of the volumes card as plain values: a full card for one volume, or short
 * rows with bulk buttons for several. Both start from volumeActions, which decides what a volume
 * offers; each action kind then becomes a pill with its title, tint and the HUDAction it triggers.
 * The pills of both cards share actionFor, isPrimary and tintOf, so the same kind does the same
 * thing in either. Without privileged operations, repair, enable and the bulk enable drop out.
 */
#include "menubar/notch/NotchVolumeCardsViewModel.h"

#include "menubar/notch/NotchTexts.h"

#include "core/model/FileSystemFormat.h"

#include <algorithm>

namespace {

// Either sign is enough: the dirty flag, or a mount state of dirtyLocked without the flag.
bool needsRepair(const DiskVolume& volume, bool privileged)
{
    return privileged && (volume.hasDirtyBit || volume.mountState == VolumeMountState::dirtyLocked);
}

// Holds for every NTFS state but read-write, so unmounted and dirtyLocked volumes pass too.
// Callers that must treat dirty volumes differently have to check for them as well.
bool canEnableReadWrite(const DiskVolume& volume, bool privileged)
{
    return privileged && isNTFS(volume.fileSystem) && volume.mountState != VolumeMountState::mountedReadWrite;
}

// The bulk button leaves out dirty volumes (they need a repair first) but, unlike the
// per-volume rule, looks only at the flag: a locked volume without it still counts.
bool needsReadWrite(const DiskVolume& volume, bool privileged)
{
    return canEnableReadWrite(volume, privileged) && !volume.hasDirtyBit;
}

HUDAction actionFor(VolumeAction kind, const DiskVolume& volume)
{
    switch (kind) {
    case VolumeAction::repair:
        return {HUDAction::RepairDirty{volume}};
    case VolumeAction::enable:
        return {HUDAction::EnableReadWrite{volume}};
    case VolumeAction::finder:
        return {HUDAction::OpenFinder{volume}};
    // Clean eject leaves the switch and is built by the last return, so the function returns a
    // value on every path.
    case VolumeAction::cleanEject:
        break;
    }
    return {HUDAction::CleanEject{volume}};
}

bool isPrimary(VolumeAction kind)
{
    return kind == VolumeAction::repair || kind == VolumeAction::enable;
}

// Finder and clean eject get blue as well, but isPrimary is false for them.
HUDTint tintOf(VolumeAction kind)
{
    return kind == VolumeAction::repair ? HUDTint::orange : HUDTint::blue;
}

// The full-size pill of the single card, with the long title and a symbol. The designated
// initialisers have to follow the order in which HUDPill declares its fields.
HUDPill actionPill(VolumeAction kind, const DiskVolume& volume, AppLanguage language)
{
    QString title;
    QString symbol;
    switch (kind) {
    case VolumeAction::repair:
        title = notch_texts::repairLock(language);
        symbol = QStringLiteral("wrench.and.screwdriver.fill");
        break;
    case VolumeAction::enable:
        title = notch_texts::enableReadWrite(language);
        symbol = QStringLiteral("lock.open.fill");
        break;
    case VolumeAction::finder:
        title = notch_texts::openFinder(language);
        symbol = QStringLiteral("folder.fill");
        break;
    case VolumeAction::cleanEject:
        title = notch_texts::cleanEject(language);
        symbol = QStringLiteral("eject.fill");
        break;
    }
    return {.title = title, .systemImage = symbol, .isPrimary = isPrimary(kind), .tint = tintOf(kind),
            .action = actionFor(kind, volume)};
}

// The row version: shorter titles and no symbol, but the same action as the full-size pill.
// "Finder" is written out because it reads the same in both languages.
HUDPill miniPill(VolumeAction kind, const DiskVolume& volume, AppLanguage language)
{
    QString title;
    switch (kind) {
    case VolumeAction::repair:
        title = notch_texts::repair(language);
        break;
    case VolumeAction::enable:
        title = notch_texts::enable(language);
        break;
    case VolumeAction::finder:
        title = QStringLiteral("Finder");
        break;
    case VolumeAction::cleanEject:
        title = notch_texts::eject(language);
        break;
    }
    return {.title = title, .systemImage = {}, .isPrimary = isPrimary(kind), .tint = tintOf(kind),
            .action = actionFor(kind, volume)};
}

} // namespace

// Repair shuts out enable, so a volume gets at most one primary pill. With privileges, a clean
// read-only NTFS volume gives enable and finder, a dirty one repair and finder, and a clean
// read-write one finder and clean eject. Without them, the read-only volume keeps finder alone.
QList<VolumeAction> volumeActions(const DiskVolume& volume, bool privileged)
{
    QList<VolumeAction> actions;
    if (needsRepair(volume, privileged))
        actions.append(VolumeAction::repair);
    else if (canEnableReadWrite(volume, privileged))
        actions.append(VolumeAction::enable);
    actions.append(VolumeAction::finder);
    if (volume.mountState == VolumeMountState::mountedReadWrite)
        actions.append(VolumeAction::cleanEject);
    return actions;
}

QString badgeText(const DiskVolume& volume, AppLanguage language)
{
    // Only the two mounted states show the file system; locked and unmounted volumes get the bare
    // word.
    const QString fileSystem = rawValue(volume.fileSystem);
    switch (volume.mountState) {
    case VolumeMountState::mountedReadWrite:
        return fileSystem + QStringLiteral(" · ") + notch_texts::readWriteBadge(language);
    case VolumeMountState::mountedReadOnly:
        return fileSystem + QStringLiteral(" · ") + notch_texts::readOnlyBadge(language);
    case VolumeMountState::dirtyLocked:
        return notch_texts::lockedBadge(language);
    case VolumeMountState::unmounted:
        break;
    }
    return notch_texts::unmountedBadge(language);
}

HUDTint usageFillTint(double usedFraction)
{
    // Exactly 0.88 is still blue; 0.89 is orange.
    return usedFraction > 0.88 ? HUDTint::orange : HUDTint::blue;
}

double usageFillWidth(double fullWidth, double usedFraction)
{
    // On a bar 200 wide, half full gives 100, while 1 % would give 2 and is raised to 4 so that it
    // stays visible.
    return std::max(fullWidth * usedFraction, 4.0);
}

SingleVolumeCardModel singleVolumeCard(const DiskVolume& volume, bool autoActivated,
                                       AppLanguage language, bool privileged)
{
    QList<HUDPill> pills;
    for (VolumeAction kind : volumeActions(volume, privileged))
        pills.append(actionPill(kind, volume, language));

    // Read once, so that the bar's length and its tint rest on the same figure.
    const double used = volume.usedPercentage();
    return {
        .iconSystemName = volume.iconSystemName(),
        .stateTint = stateTint(volume.mountState),
        .name = volume.name,
        .subtitle = autoActivated ? notch_texts::readyToEditAndDeleteFiles(language)
                                  : volume.formattedFree() + QStringLiteral(" / ") + volume.formattedTotal(),
        .badge = badgeText(volume, language),
        .usedFraction = used,
        .usageTint = usageFillTint(used),
        .pills = pills,
    };
}

MultiVolumesCardModel multiVolumesCard(const QList<DiskVolume>& volumes, const QSet<QString>& autoIDs,
                                       AppLanguage language, bool privileged)
{
    // The eject-all pill is there whatever the list holds, while enable-all stays absent until the
    // count below calls for it.
    MultiVolumesCardModel card{
        .rows = {},
        .enableAll = std::nullopt,
        .ejectAll = {.title = notch_texts::ejectAll(language),
                     .systemImage = QStringLiteral("eject.circle.fill"),
                     .isPrimary = false,
                     .tint = HUDTint::blue,
                     .action = {HUDAction::EjectAll{}}},
    };

    // first must not be asked for more than the list holds, hence the minimum: six volumes give
    // four rows, two give two.
    for (const DiskVolume& volume : volumes.first(std::min<qsizetype>(volumes.size(), maxVolumeRows))) {
        // For a volume in autoIDs the automatic prefix replaces the badge, giving "Auto R/W · "
        // and the free space; others read like "NTFS · Read-Only · " and the free space.
        VolumeRowModel row{
            .id = volume.id(),
            .stateTint = stateTint(volume.mountState),
            .name = volume.name,
            .detail = (autoIDs.contains(volume.id()) ? notch_texts::autoReadWritePrefix(language)
                                                     : badgeText(volume, language) + QStringLiteral(" · "))
                      + volume.formattedFree(),
            .pills = {},
        };
        for (VolumeAction kind : volumeActions(volume, privileged))
            row.pills.append(miniPill(kind, volume, language));
        card.rows.append(row);
    }

    // Every listed volume counts, also those beyond the shown rows.
    QList<DiskVolume> needing;
    for (const DiskVolume& volume : volumes)
        if (needsReadWrite(volume, privileged))
            needing.append(volume);
    // A single volume in need is left to the enable pill of its own row.
    if (needing.size() >= 2) {
        // The number in the title and the volumes in the action come from the same list, so the
        // button acts on as many as it announces. With six volumes of which the last two need it,
        // it says 2 although only four rows show.
        card.enableAll = HUDPill{
            .title = notch_texts::enableAllReadWrite(language).arg(needing.size()),
            .systemImage = QStringLiteral("lock.open.fill"),
            .isPrimary = true,
            .tint = HUDTint::blue,
            .action = {HUDAction::EnableAllReadWrite{needing}},
        };
    }
    return card;
}
