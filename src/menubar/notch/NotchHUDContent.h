#pragma once

#include "core/model/DiskVolume.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <variant>

// What the notch card shows. The controller sets it; the card view only reads it.
struct NotchHUDContent {
    // One or more newly mounted volumes. `autoActivatedIDs` holds the ids of the listed
    // volumes whose read/write mode was switched on automatically; without an event label
    // the card words its own header.
    struct VolumesMounted {
        QList<DiskVolume> volumes;
        QSet<QString> autoActivatedIDs;
        std::optional<QString> eventLabel;
        bool operator==(const VolumesMounted&) const = default;
    };
    // An operation under way; never closes by itself.
    struct Progress {
        QString eventLabel;
        QString title;
        QString subtitle;
        bool operator==(const Progress&) const = default;
    };
    // The outcome of an operation: success, or something that needs attention.
    struct StatusBanner {
        QString eventLabel;
        QString title;
        QString subtitle;
        bool isSuccess = true;
        bool operator==(const StatusBanner&) const = default;
    };
    // The question before every drive is ejected; `ghostCount` leftover files would go.
    struct EjectConfirm {
        QList<DiskVolume> volumes;
        qint64 ghostCount = 0;
        bool operator==(const EjectConfirm&) const = default;
    };

    std::variant<VolumesMounted, Progress, StatusBanner, EjectConfirm> value;

    bool operator==(const NotchHUDContent&) const = default;

    template <typename Case>
    const Case* as() const
    {
        return std::get_if<Case>(&value);
    }
    template <typename Case>
    bool is() const
    {
        return std::holds_alternative<Case>(value);
    }
};
