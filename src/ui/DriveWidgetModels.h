#pragma once

#include "core/model/DiskVolume.h"
#include "core/text/L10n.h"
#include "ui/UiTint.h"

#include <QString>

#include <optional>

// What the three drive widgets draw, as plain values: the same volume looks the same in the
// console's sidebar and detail page and in the tray popup.

// The mount-state colour every view uses: read/write green, read-only orange, locked by
// Windows red, unmounted gray.
UiTint mountStateTint(VolumeMountState state);

// The capsule naming the file system and the mount state ("NTFS · Read-Only").
struct StatusBadgeModel {
    UiTint tint = UiTint::secondary; // dot, text, fill (12 %) and border (28 %)
    QString text;
    bool operator==(const StatusBadgeModel&) const = default;
};
StatusBadgeModel statusBadgeModel(const DiskVolume& volume, const L10n& l10n);

// The used-space bar.
enum class StorageBarGradient {
    normal,      // blue, then blue at 85 %
    nearlyFull,  // orange, then red
    dirtyLocked, // orange, then red at 85 %
};
struct StorageBarModel {
    double usedPercentage = 0; // not clamped: callers pass DiskVolume::usedPercentage()
    StorageBarGradient gradient = StorageBarGradient::normal;
    bool operator==(const StorageBarModel&) const = default;
};
StorageBarModel storageBarModel(double usedPercentage, bool isDirtyOrLocked);
// The fill is never narrower than the bar is tall, so an empty volume shows a round dot.
double storageFillWidth(double usedPercentage, double barWidth, double barHeight);

// The drive's icon: the desktop's full-colour icon for the kind of volume while its mount
// path exists, else the volume's symbol in the secondary colour at 0.55 of the side.
struct DriveIconModel {
    QString symbolName;                  // DiskVolume::iconSystemName()
    std::optional<QString> pathToProbe;  // set for a real volume with a mount point
    QStringList themeIconNames;          // full-colour icons to try, in order
    bool operator==(const DriveIconModel&) const = default;
};
DriveIconModel driveIconModel(const DiskVolume& volume);
