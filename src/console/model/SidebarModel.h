#pragma once

#include "core/model/DiskVolume.h"
#include "core/text/AppLanguage.h"
#include "ui/DriveWidgetModels.h"
#include "ui/UiTint.h"

#include <QList>
#include <QString>

#include <optional>

// The console's volume sidebar as plain values: its sections, rows and the eject-all bar,
// computed from the monitor's three lists, the selection, the internal-drives setting and
// the language.

struct SidebarInputs {
    QList<DiskVolume> externalVolumes; // DiskMonitorService::externalVolumes(), in its order
    QList<DiskVolume> networkVolumes;
    QList<DiskVolume> internalVolumes;
    std::optional<QString> selectedVolumeID;
    bool showInternalDrives = true;
    AppLanguage language = AppLanguage::english;
};

struct SidebarRowModel {
    QString volumeID;
    DriveIconModel icon;
    UiTint dotTint = UiTint::gray;
    bool isSelected = false; // white ring, white name, subtitle white at 85 %, white badge
    QString name;
    QString fileSystemText;
    QString freeText;
    std::optional<QString> badgeSymbol; // "exclamationmark.triangle.fill" or "lock.fill"
    UiTint badgeTint = UiTint::orange;
    QString accessibleName; // name, file system, free space and state for screen readers
    bool operator==(const SidebarRowModel&) const = default;
};

struct SidebarSectionModel {
    enum class Kind { external, network, internal };
    Kind kind = Kind::external;
    QString title;
    QList<SidebarRowModel> rows;
    std::optional<QString> placeholder; // the unselectable line of an empty external section
    bool operator==(const SidebarSectionModel&) const = default;
};

struct SidebarModel {
    QList<SidebarSectionModel> sections;
    bool showsEjectAllBar = false;
    QString ejectAllTitle;
    QString ejectAllSymbol = QStringLiteral("eject.circle.fill");
    bool operator==(const SidebarModel&) const = default;
};

SidebarRowModel sidebarRowModel(const DiskVolume& volume, bool isSelected, AppLanguage language);
SidebarModel sidebarModel(const SidebarInputs& inputs);
