#pragma once

#include "core/model/DiskVolume.h"

#include <QString>

#include <variant>

// What one control of the menu-bar popup (or the tray icon's menu, which offers the same)
// asks for. A plain value, decided when the view model is built, so tests read it without
// running anything; PopupActionRunner carries it out.
namespace popup {

struct SelectVolume { // a compact row: make this volume the card
    QString volumeID;
    bool operator==(const SelectVolume&) const = default;
};
struct OpenInFinder {
    DiskVolume volume;
    bool operator==(const OpenInFinder&) const = default;
};
struct Eject {
    DiskVolume volume;
    bool cleanGhostFirst = false;
    bool operator==(const Eject&) const = default;
};
struct Remount {
    DiskVolume volume;
    bool operator==(const Remount&) const = default;
};
struct Repair {
    DiskVolume volume;
    bool operator==(const Repair&) const = default;
};
struct ForceRelease {
    DiskVolume volume;
    bool operator==(const ForceRelease&) const = default;
};
struct SetSleepGuard {
    bool enabled = false;
    bool operator==(const SetSleepGuard&) const = default;
};
struct OpenSettings {
    bool operator==(const OpenSettings&) const = default;
};
struct OpenConsole {
    bool operator==(const OpenConsole&) const = default;
};
struct EjectAll {
    bool operator==(const EjectAll&) const = default;
};
struct Quit {
    bool operator==(const Quit&) const = default;
};

using Action = std::variant<SelectVolume, OpenInFinder, Eject, Remount, Repair, ForceRelease, SetSleepGuard,
                            OpenSettings, OpenConsole, EjectAll, Quit>;

// Whether the popup goes away before the action runs. Every monitor operation it starts may
// open an alert or the password prompt (the eject question, the administrator password), and
// a popup left standing would sit over that dialog or swallow its first click; the other
// actions bring another window forward. Only choosing a row and the switch keep it open.
bool closesPopup(const Action& action);

} // namespace popup
