#pragma once

#include "core/model/DiskVolume.h"
#include "core/text/AppLanguage.h"
#include "menubar/notch/HUDAction.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

// What the controller does for one button of the card, decided before anything runs: the
// progress card it shows, whether it brings the application forward, and the one call on
// the disk monitor (or the file manager) that follows.
struct NotchActionPlan {
    struct ProgressTexts {
        QString eventLabel;
        QString title;
        QString subtitle;
        bool operator==(const ProgressTexts&) const = default;
    };

    // Show the mount point in the file manager (nothing without one), then close the card.
    struct OpenFolder {
        std::optional<QString> path;
        bool operator==(const OpenFolder&) const = default;
    };
    // Read/write on each volume in turn, each finished before the next starts.
    struct ToggleReadWrite {
        QList<DiskVolume> volumes;
        bool operator==(const ToggleReadWrite&) const = default;
    };
    struct RepairDirty {
        DiskVolume volume;
        bool operator==(const RepairDirty&) const = default;
    };
    // Cleaning first follows the automatic-clean setting as read when the eject starts.
    struct EjectVolume {
        DiskVolume volume;
        bool operator==(const EjectVolume&) const = default;
    };
    // No flag: the monitor applies the automatic-clean setting itself.
    struct EjectAll {
        std::optional<bool> cleanGhostFirst;
        bool operator==(const EjectAll&) const = default;
    };
    using Call = std::variant<OpenFolder, ToggleReadWrite, RepairDirty, EjectVolume, EjectAll>;

    std::optional<ProgressTexts> progress;
    bool activatesApplication = false;
    Call call;

    bool operator==(const NotchActionPlan&) const = default;
};

// `autoCleanGhostOnEject` only words the clean-eject subtitle.
NotchActionPlan notchActionPlan(const HUDAction& action, AppLanguage language, bool autoCleanGhostOnEject);
