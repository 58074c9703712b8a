#pragma once

#include "console/model/ConsoleAction.h"
#include "core/model/DiskVolume.h"
#include "core/text/AppLanguage.h"
#include "ui/ButtonLook.h"
#include "ui/DriveWidgetModels.h"

#include <QList>
#include <QString>

#include <optional>

// The detail page of one volume as plain values: the hero card, the two banners, the
// automation card and the specs footer, with every text, look and enabled state
// worked out from the volume, the busy id, the settings and the language.

struct DetailInputs {
    DiskVolume volume;
    std::optional<QString> busyVolumeID;
    AppLanguage language = AppLanguage::english;
    bool autoCleanGhostOnEject = true;
    bool privileged = true;          // DistributionTrack::supportsPrivilegedDiskOperations
    bool isSafeExternalTarget = false; // DiskUtilityService::isSafeExternalTarget(volume)
};

struct DetailButtonModel {
    ConsoleActionKind action = ConsoleActionKind::openInFinder;
    QString text;
    QString symbol;
    ButtonLook look;
    bool isEnabled = true;
    bool cleanGhostFirst = false; // the eject's flag
    bool operator==(const DetailButtonModel&) const = default;
};

struct ToolsMenuItemModel {
    ConsoleActionKind action = ConsoleActionKind::rename;
    QString text;
    QString symbol;
    bool isDestructive = false;
    bool dividerBefore = false;
    bool operator==(const ToolsMenuItemModel&) const = default;
};

struct GhostPillModel {
    QString symbol;
    UiTint symbolTint = UiTint::green;
    QString text;
    QString tooltip;
    std::optional<DetailButtonModel> cleanNow;
    bool operator==(const GhostPillModel&) const = default;
};

// Action row: `leading` buttons, flexible space, `trailing` buttons; the spinner sits
// right of the leading buttons when the volume is not mounted, before the trailing ones
// when it is.
struct ActionRowModel {
    QList<DetailButtonModel> leading;
    QList<DetailButtonModel> trailing;
    bool showsSpinner = false;
    bool spinnerAfterLeading = false;
    bool operator==(const ActionRowModel&) const = default;
};

struct HeroCardModel {
    DriveIconModel icon;
    QString name;
    std::optional<QString> demoCapsule;
    QString subtitle; // elided in the middle
    StatusBadgeModel badge;
    bool showsToolsMenu = false;
    QString toolsTooltip;
    QList<ToolsMenuItemModel> toolsItems;
    StorageBarModel storageBar;
    QString storageSummary;
    std::optional<QString> speedSummary;
    std::optional<GhostPillModel> ghostPill;
    ActionRowModel actions;
    bool operator==(const HeroCardModel&) const = default;
};

struct BannerModel {
    QString symbol;
    UiTint tint = UiTint::orange; // symbol, backdrop (15 % / 14 %), fill and border, button
    QString title;
    QString description;
    int descriptionMaxLines = 0; // 0: full height
    DetailButtonModel button;
    bool operator==(const BannerModel&) const = default;
};

struct AutomationCardModel {
    bool isNetworkShare = false;
    QString title;
    QString titleSymbol;
    QString rowSymbol;
    QString rowTitle;
    QString rowDescription;
    std::optional<DetailButtonModel> button; // the network-share variant
    std::optional<bool> switchIsOn;          // the drive variant (Spotlight disabled)
    bool operator==(const AutomationCardModel&) const = default;
};

struct SpecItemModel {
    QString label;
    QString value;
    bool operator==(const SpecItemModel&) const = default;
};

struct VolumeDetailModel {
    QString volumeID;
    HeroCardModel hero;
    std::optional<BannerModel> dirtyBanner;
    std::optional<BannerModel> blockerBanner;
    std::optional<AutomationCardModel> automation;
    QList<SpecItemModel> specs;
    bool operator==(const VolumeDetailModel&) const = default;
};

// The eject's clean flag: leftover files, or a share with automatic cleaning on, and only
// for a writable volume.
bool detailCleanFlag(const DiskVolume& volume, bool autoCleanGhostOnEject);

HeroCardModel heroCardModel(const DetailInputs& inputs);
VolumeDetailModel volumeDetailModel(const DetailInputs& inputs);
