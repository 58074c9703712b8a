/*
 * Each function turns a DiskVolume, or figures taken from one, into plain values that a widget can
 * paint. They share no state and do no I/O: driveIconModel() names the path to check but leaves
 * the check to its user. The models compare by value, so a caller can tell whether a new one
 * differs.
 */
#include "ui/DriveWidgetModels.h"

#include <algorithm>

UiTint mountStateTint(VolumeMountState state)
{
    switch (state) {
    case VolumeMountState::mountedReadWrite:
        return UiTint::green;
    case VolumeMountState::mountedReadOnly:
        return UiTint::orange;
    case VolumeMountState::dirtyLocked:
        return UiTint::red;
    case VolumeMountState::unmounted:
        break;
    }
    return UiTint::gray;
}

StatusBadgeModel statusBadgeModel(const DiskVolume& volume, const L10n& l10n)
{
    StatusBadgeModel model;
    QString state;
    switch (volume.mountState) {
    case VolumeMountState::mountedReadWrite:
        model.tint = UiTint::green;
        state = l10n.readWriteBadge();
        break;
    case VolumeMountState::mountedReadOnly:
        model.tint = UiTint::orange;
        state = l10n.readOnlyBadge();
        break;
    case VolumeMountState::dirtyLocked:
        model.tint = UiTint::red;
        state = l10n.dirtyLockedBadge();
        break;
    case VolumeMountState::unmounted:
        // The badge alone draws an unmounted volume in the secondary text colour.
        model.tint = UiTint::secondary;
        state = l10n.unmountedBadge();
        break;
    }
    model.text = rawValue(volume.fileSystem) + QStringLiteral(" · ") + state;
    return model;
}

StorageBarModel storageBarModel(double usedPercentage, bool isDirtyOrLocked)
{
    StorageBarModel model{.usedPercentage = usedPercentage};
    // Locked is tested first and wins over fullness: a locked volume at 0.95 gets dirtyLocked. The
    // limit itself is excluded, so 0.88 stays normal.
    if (isDirtyOrLocked)
        model.gradient = StorageBarGradient::dirtyLocked;
    else if (usedPercentage > 0.88)
        model.gradient = StorageBarGradient::nearlyFull;
    return model;
}

double storageFillWidth(double usedPercentage, double barWidth, double barHeight)
{
    // The percentage is a fraction: with a bar 200 by 6, 0.5 gives 100, while 0.01 gives 2 and is
    // raised to 6. Nothing caps the result at barWidth.
    return std::max(barHeight, usedPercentage * barWidth);
}

DriveIconModel driveIconModel(const DiskVolume& volume)
{
    DriveIconModel model{.symbolName = volume.iconSystemName()};
    if (volume.mountPoint && !volume.isDemo)
        model.pathToProbe = *volume.mountPoint;
    // A network share is caught before isExternal is looked at, so that flag has no effect on its
    // icon.
    if (volume.isNetworkShare)
        model.themeIconNames = {QStringLiteral("folder-remote"), QStringLiteral("network-server")};
    else if (!volume.isExternal)
        model.themeIconNames = {QStringLiteral("drive-harddisk")};
    else if (model.symbolName == QLatin1String("sdcard.fill"))
        model.themeIconNames = {QStringLiteral("media-flash"), QStringLiteral("drive-removable-media")};
    else
        model.themeIconNames = {QStringLiteral("drive-harddisk-usb"), QStringLiteral("drive-removable-media")};
    return model;
}
