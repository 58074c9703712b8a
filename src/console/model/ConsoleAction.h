#pragma once

#include "core/model/DiskVolume.h"

#include <optional>

// What a click in the console asks of the disk monitor, as a plain value the widgets emit
// and ConsoleActionRunner carries out. `volume` is the record the page was drawn with; the
// monitor finds its own record by id.
enum class ConsoleActionKind {
    openInFinder,
    enableReadWrite,
    eject,
    mount,
    rename,
    format,
    cleanGhostFiles,
    repair,
    forceRelease,
    chooseFolder,
    toggleSpotlight,
    ejectAll,
    openSettings,
};

struct ConsoleAction {
    ConsoleActionKind kind = ConsoleActionKind::openInFinder;
    std::optional<DiskVolume> volume;
    bool cleanGhostFirst = false; // the eject's clean flag
    bool operator==(const ConsoleAction&) const = default;
};
