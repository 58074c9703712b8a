#pragma once

#include "core/model/DiskVolume.h"
#include "core/text/AppLanguage.h"
#include "menubar/common/MenuSync.h"
#include "menubar/popup/PopupAction.h"
#include "ui/DriveWidgetModels.h"
#include "ui/UiTint.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

// Everything the menu-bar popup shows, as plain values: which volume is the card, which are
// compact rows, every text, symbol, colour and enabled state, and what each control does.
// Built from the monitor's lists, its popup selection and busy id, and the settings; the
// widgets draw it as it is.
namespace popup {

struct Inputs {
    QList<DiskVolume> externalVolumes; // the monitor's external drives (no network shares)
    QList<DiskVolume> networkVolumes;
    std::optional<QString> popupSelectedVolumeID;
    std::optional<QString> isBusyVolumeID;
    AppLanguage language = AppLanguage::english;
    bool autoMountNTFSReadWrite = true;
    bool autoCleanGhostOnEject = true;
    bool sleepGuardEnabled = true;
    QString ejectAllHotKeyText;
};

struct StatusLine {
    UiTint dot = UiTint::gray;
    QString text; // file system + " · " + badge
    bool operator==(const StatusLine&) const = default;
};

struct Tile {
    QString title;
    QString symbol;
    std::optional<QString> caption;
    bool isLoading = false;
    Action action;
    bool operator==(const Tile&) const = default;
};

enum class AlertKind { repair, blockingProcess };

struct AlertButton {
    AlertKind kind = AlertKind::repair;
    QString symbol;
    QString text;
    UiTint tint = UiTint::orange;
    bool showsChevron = false;
    // Off while the volume is busy, so the same repair or release cannot start twice.
    bool enabled = true;
    Action action;
    bool operator==(const AlertButton&) const = default;
};

struct Card {
    QString volumeID;
    DriveIconModel icon;
    QString name;
    StatusLine status;
    double usedPercentage = 0;
    bool isDirtyOrLocked = false;
    QString sizeText;                 // used + " / " + total
    std::optional<QString> speedText; // with the "·" after it when present
    QString remainingText;
    std::optional<AlertButton> alert;
    QList<Tile> tiles;
    bool tilesEnabled = true;
    bool operator==(const Card&) const = default;
};

struct CompactRow {
    QString volumeID;
    DriveIconModel icon;
    QString name;
    StatusLine status;
    QString remainingText;
    QString accessibleName;
    Action action; // SelectVolume
    bool operator==(const CompactRow&) const = default;
};

struct Caption {
    QString text;
    QString symbol;
    double topMargin = 0;
    bool operator==(const Caption&) const = default;
};

using ListItem = std::variant<Card, CompactRow, Caption>;

// The key under which a widget of the list is kept between rebuilds: the same volume drawn in
// the same form keeps its widget (and its focus).
QString listItemKey(const ListItem& item);

struct EmptyState {
    QString symbol;
    QString title;
    QString hint;
    bool operator==(const EmptyState&) const = default;
};

struct SleepGuardRow {
    QString symbol;
    QString label;
    bool isOn = true;
    Action toggle; // SetSleepGuard with the opposite value
    bool operator==(const SleepGuardRow&) const = default;
};

struct ViewModel {
    QString title;
    QString gearAccessibleName;
    QList<MenuItem> gearMenu;
    QList<ListItem> list;              // empty when the empty state shows
    std::optional<EmptyState> emptyState;
    SleepGuardRow sleepGuard;
    bool operator==(const ViewModel&) const = default;
};

// The volume shown as the card: the stored popup selection when it is still listed, else the
// first external drive, else the first network share.
std::optional<DiskVolume> activeVolume(const Inputs& inputs);

// The flag an eject from the popup passes: leftovers were counted, or a network share while
// automatic cleaning is on. The eject itself never cleans a read-only volume.
bool cleanGhostFirst(const DiskVolume& volume, bool autoCleanGhostOnEject);
// Whether that eject really removes leftovers first (a writable volume with counted leftovers,
// or a writable share), which is what its label says.
bool ejectCleans(const DiskVolume& volume, bool autoCleanGhostOnEject);

StatusLine statusLine(const DiskVolume& volume, AppLanguage language);

ViewModel buildViewModel(const Inputs& inputs);

} // namespace popup
