#pragma once

#include "platform/PlatformSlot.h"

#include <QObject>

namespace platform {

// The desktop-wide key combination that ejects every drive (Control+Alt+Super+E here).
// Lives on the GUI thread, where the presses are announced.
class HotKeyGrabber : public QObject {
    Q_OBJECT
public:
    ~HotKeyGrabber() override = default;

    // Takes the combination for the whole desktop. False when this session offers no such
    // grab (Wayland, no display) or another program holds it; the key then stays inactive.
    virtual bool grabEjectAllKey() = 0;

    static std::shared_ptr<HotKeyGrabber> shared() { return PlatformSlot<HotKeyGrabber>::get(); }
    static void install(std::shared_ptr<HotKeyGrabber> g) { PlatformSlot<HotKeyGrabber>::install(std::move(g)); }

Q_SIGNALS:
    void ejectAllKeyPressed();
};

} // namespace platform
