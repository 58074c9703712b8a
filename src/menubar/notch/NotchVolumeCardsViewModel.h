#pragma once

#include "core/model/DiskVolume.h"
#include "core/text/AppLanguage.h"
#include "core/text/DistributionTrack.h"
#include "menubar/notch/NotchPillModel.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The two bodies of the volumes card: one volume with its state, usage and next actions, or
// compact rows for several. Plain values built from the announced volumes and the language;
// the widgets draw them as they are.

// What a volume offers, in the order the pills stand: repair or else enable, the file
// manager, and clean eject. `privileged` is whether administrator operations are offered.
enum class VolumeAction { repair, enable, finder, cleanEject };
QList<VolumeAction> volumeActions(const DiskVolume& volume,
                                  bool privileged = supportsPrivilegedDiskOperations);

// "NTFS · R/W", "exFAT · Read-Only", "Locked", "Unmounted" (or the Chinese words).
QString badgeText(const DiskVolume& volume, AppLanguage language);

// The usage bar's fill: orange once more than 88 % is used, and never narrower than 4.
HUDTint usageFillTint(double usedFraction);
double usageFillWidth(double fullWidth, double usedFraction);

struct SingleVolumeCardModel {
    QString iconSystemName;
    HUDTint stateTint;
    QString name;
    QString subtitle;
    QString badge;
    double usedFraction = 0;
    HUDTint usageTint;
    QList<HUDPill> pills;

    bool operator==(const SingleVolumeCardModel&) const = default;
};

SingleVolumeCardModel singleVolumeCard(const DiskVolume& volume, bool autoActivated,
                                       AppLanguage language,
                                       bool privileged = supportsPrivilegedDiskOperations);

struct VolumeRowModel {
    QString id;
    HUDTint stateTint;
    QString name;
    QString detail;
    QList<HUDPill> pills; // mini pills

    bool operator==(const VolumeRowModel&) const = default;
};

struct MultiVolumesCardModel {
    QList<VolumeRowModel> rows;     // at most the first four volumes
    std::optional<HUDPill> enableAll; // only when two or more volumes need read/write
    HUDPill ejectAll;

    bool operator==(const MultiVolumesCardModel&) const = default;
};

inline constexpr int maxVolumeRows = 4;

MultiVolumesCardModel multiVolumesCard(const QList<DiskVolume>& volumes,
                                       const QSet<QString>& autoIDs, AppLanguage language,
                                       bool privileged = supportsPrivilegedDiskOperations);
