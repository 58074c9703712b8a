/*
 * Lays out the sidebar by turning volumes into rows and grouping the rows into sections in a fixed
 * order: external, network, internal. sidebarModel runs the one row builder over each list it
 * shows, and a row takes its spoken state from stateText and its dot from the mount state. The
 * external section is there even when empty, while the other two appear only when they have rows.
 * Nothing is kept between calls.
 */
#include "console/model/SidebarModel.h"

#include "console/model/InlineText.h"
#include "core/text/L10n.h"

#include <algorithm>

namespace {

QString stateText(const DiskVolume& volume, const L10n& l10n)
{
    switch (volume.mountState) {
    case VolumeMountState::mountedReadWrite:
        return l10n.readWriteBadge();
    case VolumeMountState::mountedReadOnly:
        return l10n.readOnlyBadge();
    case VolumeMountState::dirtyLocked:
        return l10n.dirtyLockedBadge();
    case VolumeMountState::unmounted:
        // Leaves the switch for the return below, which also answers for a value outside the
        // listed states.
        break;
    }
    return l10n.unmountedBadge();
}

} // namespace

SidebarRowModel sidebarRowModel(const DiskVolume& volume, bool isSelected, AppLanguage language)
{
    SidebarRowModel row{.volumeID = volume.id(),
                        .icon = driveIconModel(volume),
                        .dotTint = mountStateTint(volume.mountState),
                        .isSelected = isSelected,
                        .name = volume.name,
                        .fileSystemText = rawValue(volume.fileSystem),
                        .freeText = volume.formattedFree()};
    // The dirty bit is tested first, so a volume that is dirty and also blocked shows the triangle
    // and not the lock. The badge turns white on a selected row in both cases.
    if (volume.hasDirtyBit) {
        row.badgeSymbol = QStringLiteral("exclamationmark.triangle.fill");
        row.badgeTint = isSelected ? UiTint::white : UiTint::orange;
    } else if (volume.blockingProcess) {
        row.badgeSymbol = QStringLiteral("lock.fill");
        row.badgeTint = isSelected ? UiTint::white : UiTint::red;
    }
    // The spoken state comes from the mount state alone, so a blocking process is shown by the
    // badge but not named here.
    row.accessibleName = QStringList{volume.name, row.fileSystemText, row.freeText, stateText(volume, L10n{language})}
                             .join(QStringLiteral(", "));
    return row;
}

SidebarModel sidebarModel(const SidebarInputs& in)
{
    const L10n l10n{in.language};
    SidebarModel model;
    const auto rows = [&](const QList<DiskVolume>& volumes) {
        QList<SidebarRowModel> result;
        result.reserve(volumes.size());
        // An unset selection compares unequal to every id, so no row is selected then.
        for (const DiskVolume& volume : volumes)
            result.append(sidebarRowModel(volume, in.selectedVolumeID == volume.id(), in.language));
        return result;
    };

    SidebarSectionModel external{.kind = SidebarSectionModel::Kind::external,
                                 .title = l10n.externalDrivesSection(),
                                 .rows = rows(in.externalVolumes)};
    if (in.externalVolumes.isEmpty())
        external.placeholder = l10n.noExternalDrivesTitle();
    model.sections.append(std::move(external));

    if (!in.networkVolumes.isEmpty())
        model.sections.append({.kind = SidebarSectionModel::Kind::network,
                               .title = pickText(in.language, QStringLiteral("Network Shares"), QStringLiteral("網路共享")),
                               .rows = rows(in.networkVolumes)});
    // Both conditions are needed: with the setting off, two internal drives still give no section.
    if (in.showInternalDrives && !in.internalVolumes.isEmpty())
        model.sections.append({.kind = SidebarSectionModel::Kind::internal,
                               .title = l10n.systemDrivesSection(),
                               .rows = rows(in.internalVolumes)});

    // Mounted network shares alone do not offer it.
    model.showsEjectAllBar = std::any_of(in.externalVolumes.begin(), in.externalVolumes.end(),
                                         [](const DiskVolume& v) { return v.isMounted(); });
    // Filled in even when the bar is hidden, so the title also counts when two models are
    // compared.
    model.ejectAllTitle = l10n.ejectAllExternal();
    return model;
}
