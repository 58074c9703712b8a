#pragma once

#include "platform/HotKeyGrabber.h"

#include <QPointer>
#include <QSocketNotifier>

#include <cstdint>
#include <vector>

struct xcb_connection_t;

namespace platform {

// An X11 key grab on the root window through a connection of our own, read on the GUI
// thread. Under Wayland without a usable X display, or without a display at all, the
// grab is refused and the key stays inactive.
class XcbHotKeyGrabber final : public HotKeyGrabber {
    Q_OBJECT
public:
    XcbHotKeyGrabber() = default;
    ~XcbHotKeyGrabber() override;

    bool grabEjectAllKey() override;

private:
    void readEvents();
    void disconnect();

    xcb_connection_t* m_connection = nullptr;
    // A child of the application object, so it goes with the application's event loop.
    QPointer<QSocketNotifier> m_notifier;
    std::vector<std::uint8_t> m_keycodes;
    std::uint16_t m_requiredModifiers = 0;
    std::uint16_t m_consideredModifiers = 0;
    std::uint32_t m_lastReleaseTime = 0;
    std::uint8_t m_lastReleaseKeycode = 0;
};

} // namespace platform
