#pragma once

#include "core/model/DiskVolume.h"

#include <QList>

#include <variant>

// What a button of the notch card asks the controller to do. Only the controller and its
// card view deal in these; the controller turns each into a call on the disk monitor.
struct HUDAction {
    struct OpenFinder {
        DiskVolume volume;
        bool operator==(const OpenFinder&) const = default;
    };
    struct EnableReadWrite {
        DiskVolume volume;
        bool operator==(const EnableReadWrite&) const = default;
    };
    struct EnableAllReadWrite {
        QList<DiskVolume> volumes;
        bool operator==(const EnableAllReadWrite&) const = default;
    };
    struct RepairDirty {
        DiskVolume volume;
        bool operator==(const RepairDirty&) const = default;
    };
    struct CleanEject {
        DiskVolume volume;
        bool operator==(const CleanEject&) const = default;
    };
    struct ConfirmEjectAll {
        bool clean = false;
        bool operator==(const ConfirmEjectAll&) const = default;
    };
    struct EjectAll {
        bool operator==(const EjectAll&) const = default;
    };

    std::variant<OpenFinder, EnableReadWrite, EnableAllReadWrite, RepairDirty, CleanEject,
                 ConfirmEjectAll, EjectAll>
        value;

    bool operator==(const HUDAction&) const = default;

    template <typename Case>
    const Case* as() const
    {
        return std::get_if<Case>(&value);
    }
};
