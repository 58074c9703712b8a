#include "platform/linux/XcbHotKeyGrabber.h"

#include <QCoreApplication>

#ifdef BRINDLEAF_HAVE_XCB
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>
#endif

namespace platform {

#ifdef BRINDLEAF_HAVE_XCB

namespace {

// Keysyms of the X protocol (X11/keysymdef.h).
constexpr xcb_keysym_t kKeysymE = 0x0065;
constexpr xcb_keysym_t kKeysymAltL = 0xffe9;
constexpr xcb_keysym_t kKeysymAltR = 0xffea;
constexpr xcb_keysym_t kKeysymMetaL = 0xffe7;
constexpr xcb_keysym_t kKeysymSuperL = 0xffeb;
constexpr xcb_keysym_t kKeysymSuperR = 0xffec;
constexpr xcb_keysym_t kKeysymNumLock = 0xff7f;

struct ModifierMasks {
    std::uint16_t alt = XCB_MOD_MASK_1;
    std::uint16_t super = XCB_MOD_MASK_4;
    std::uint16_t numLock = XCB_MOD_MASK_2;
};

template <typename T>
struct FreeDeleter {
    void operator()(T* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter<T>>;

// Which of Mod1...Mod5 carry Alt, Super and NumLock on this server's keyboard map (asked for
// with `request`); the usual assignment where the map says nothing.
ModifierMasks modifierMasks(xcb_connection_t* connection, xcb_get_modifier_mapping_cookie_t request,
                            xcb_key_symbols_t* symbols)
{
    ModifierMasks masks;
    XcbReply<xcb_get_modifier_mapping_reply_t> mapping(xcb_get_modifier_mapping_reply(connection, request, nullptr));
    if (!mapping)
        return masks;
    const int perModifier = mapping->keycodes_per_modifier;
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(mapping.get());
    bool foundAlt = false, foundSuper = false, foundNumLock = false;
    ModifierMasks found{.alt = 0, .super = 0, .numLock = 0};
    for (int modifier = 3; modifier < 8; ++modifier) { // Mod1 ... Mod5
        const auto mask = static_cast<std::uint16_t>(1u << modifier);
        for (int k = 0; k < perModifier; ++k) {
            const xcb_keycode_t keycode = keycodes[modifier * perModifier + k];
            if (keycode == 0)
                continue;
            for (int column = 0; column < 2; ++column) {
                const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols, keycode, column);
                if (sym == kKeysymAltL || sym == kKeysymAltR || sym == kKeysymMetaL) {
                    found.alt |= mask;
                    foundAlt = true;
                } else if (sym == kKeysymSuperL || sym == kKeysymSuperR) {
                    found.super |= mask;
                    foundSuper = true;
                } else if (sym == kKeysymNumLock) {
                    found.numLock |= mask;
                    foundNumLock = true;
                }
            }
        }
    }
    if (foundAlt)
        masks.alt = found.alt;
    if (foundSuper)
        masks.super = found.super;
    if (foundNumLock)
        masks.numLock = found.numLock;
    return masks;
}

bool usableDisplay()
{
    // Under Wayland only an X display of its own (Xwayland) can be grabbed on.
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}

} // namespace

XcbHotKeyGrabber::~XcbHotKeyGrabber()
{
    disconnect();
}

void XcbHotKeyGrabber::disconnect()
{
    delete m_notifier.data();
    if (m_connection) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
    }
}

bool XcbHotKeyGrabber::grabEjectAllKey()
{
    if (m_connection)
        return true;
    if (!usableDisplay())
        return false;

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return false;
    }
    const xcb_window_t root = screens.data->root;

    // Asked for now, so its answer comes back with the keyboard map's: one wait for both.
    const xcb_get_modifier_mapping_cookie_t modifierMapping = xcb_get_modifier_mapping(connection);
    std::unique_ptr<xcb_key_symbols_t, void (*)(xcb_key_symbols_t*)> symbols(xcb_key_symbols_alloc(connection),
                                                                            xcb_key_symbols_free);
    std::vector<std::uint8_t> keycodes;
    if (symbols) {
        XcbReply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols.get(), kKeysymE));
        for (const xcb_keycode_t* code = codes.get(); code && *code != XCB_NO_SYMBOL; ++code)
            keycodes.push_back(*code);
    }
    if (keycodes.empty()) {
        xcb_disconnect(connection);
        return false;
    }

    const ModifierMasks masks = modifierMasks(connection, modifierMapping, symbols.get());
    const auto required = static_cast<std::uint16_t>(XCB_MOD_MASK_CONTROL | masks.alt | masks.super);
    // The same combination with NumLock and CapsLock on, each alone and both.
    const std::uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, masks.numLock,
                                   static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | masks.numLock)};
    // Every variant is asked for before any answer is read: one wait for all of them.
    std::vector<xcb_void_cookie_t> grabs;
    for (const std::uint8_t keycode : keycodes)
        for (const std::uint16_t lock : locks)
            grabs.push_back(xcb_grab_key_checked(connection, 1, root, static_cast<std::uint16_t>(required | lock),
                                                 keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    int granted = 0;
    for (const xcb_void_cookie_t cookie : grabs) {
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie))
            std::free(error); // another program holds this variant
        else
            ++granted;
    }
    if (granted == 0) {
        xcb_disconnect(connection);
        return false;
    }
    xcb_flush(connection);

    m_connection = connection;
    m_keycodes = std::move(keycodes);
    m_requiredModifiers = required;
    m_consideredModifiers = static_cast<std::uint16_t>(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | masks.alt | masks.super);
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read,
                                     QCoreApplication::instance());
    connect(m_notifier.data(), &QSocketNotifier::activated, this, &XcbHotKeyGrabber::readEvents);
    // Events that arrived while the grab's replies were read already sit in the queue.
    readEvents();
    return true;
}

void XcbHotKeyGrabber::readEvents()
{
    while (m_connection) {
        xcb_generic_event_t* event = xcb_poll_for_event(m_connection);
        if (!event)
            break;
        bool pressed = false;
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
            const bool ours = std::find(m_keycodes.begin(), m_keycodes.end(), key->detail) != m_keycodes.end();
            if (ours && type == XCB_KEY_RELEASE) {
                m_lastReleaseTime = key->time;
                m_lastReleaseKeycode = key->detail;
            } else if (ours && (key->state & m_consideredModifiers) == m_requiredModifiers) {
                // A held key repeats as a release and a press with the same time stamp:
                // one press of the combination is one request.
                pressed = !(key->detail == m_lastReleaseKeycode && key->time == m_lastReleaseTime);
            }
        }
        std::free(event);
        if (pressed)
            Q_EMIT ejectAllKeyPressed();
    }
    if (m_connection && xcb_connection_has_error(m_connection))
        disconnect(); // the display went away, and the key with it
}

#else // no xcb at build time: this platform offers no desktop-wide key

XcbHotKeyGrabber::~XcbHotKeyGrabber() = default;
void XcbHotKeyGrabber::disconnect() {}
bool XcbHotKeyGrabber::grabEjectAllKey() { return false; }
void XcbHotKeyGrabber::readEvents() {}

#endif

template <>
std::shared_ptr<HotKeyGrabber> makeSystemImplementation<HotKeyGrabber>()
{
    return std::make_shared<XcbHotKeyGrabber>();
}

} // namespace platform
