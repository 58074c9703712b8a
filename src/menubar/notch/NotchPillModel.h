#pragma once

#include "core/model/VolumeMountState.h"
#include "menubar/notch/HUDAction.h"

#include <QString>

// The named system colours of the notch card. Widgets turn them into the desktop's light or
// dark shade; view models and their tests deal only in these names.
enum class HUDTint { green, orange, red, gray, blue };

// Mount-state colours of every surface: read/write green, read-only orange, dirty red,
// unmounted gray.
HUDTint stateTint(VolumeMountState state);

// A pill button of the card: the larger action pill carries a symbol, the mini pill of a
// volume row has none. The tint only shows on primary pills.
struct HUDPill {
    QString title;
    QString systemImage; // empty for a mini pill
    bool isPrimary = false;
    HUDTint tint = HUDTint::blue;
    HUDAction action;

    bool operator==(const HUDPill&) const = default;
};
