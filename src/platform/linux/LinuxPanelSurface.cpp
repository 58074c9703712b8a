#include "platform/PanelSurface.h"

#include <QGuiApplication>
#include <QRectF>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <vector>

#if defined(BRINDLEAF_HAVE_XCB) && QT_CONFIG(xcb)
#define BRINDLEAF_PANEL_X11 1
#include <xcb/xcb.h>
#endif

namespace platform {

namespace {

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

#ifdef BRINDLEAF_PANEL_X11

xcb_connection_t* x11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The screen number of $DISPLAY (":0.1" is screen 1); the compositor of that screen owns
// the selection _NET_WM_CM_S<number>.
int x11ScreenNumber()
{
    const QByteArray display = qgetenv("DISPLAY");
    const int colon = display.lastIndexOf(':');
    const int dot = display.indexOf('.', colon < 0 ? 0 : colon);
    return dot < 0 ? 0 : display.mid(dot + 1).toInt();
}

bool x11CompositorRuns()
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return false;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(x11ScreenNumber());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.constData()),
                              nullptr),
        &std::free);
    if (!atom)
        return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    return owner && owner->owner != XCB_NONE;
}

// The input shape of the X Shape extension. Qt's own window mask sets the bounding shape,
// which would also cut away the card's shadow; the input shape only decides where clicks
// land. libxcb-shape is already loaded by Qt's X11 platform plugin; we only look it up.
using ShapeRectanglesFunction = xcb_void_cookie_t (*)(xcb_connection_t*, uint8_t operation, uint8_t kind,
                                                      uint8_t ordering, xcb_window_t, int16_t x, int16_t y,
                                                      uint32_t count, const xcb_rectangle_t* rectangles);

ShapeRectanglesFunction shapeRectangles()
{
    static const ShapeRectanglesFunction function = [] {
        void* library = dlopen("libxcb-shape.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (!library)
            library = dlopen("libxcb-shape.so.0", RTLD_NOW);
        return library ? reinterpret_cast<ShapeRectanglesFunction>(dlsym(library, "xcb_shape_rectangles"))
                       : nullptr;
    }();
    return function;
}

bool setX11InputShape(QWindow& window, const QRegion& region)
{
    xcb_connection_t* connection = x11Connection();
    const ShapeRectanglesFunction function = shapeRectangles();
    if (!connection || !function || !window.handle())
        return false;
    constexpr uint8_t shapeSet = 0;         // XCB_SHAPE_SO_SET
    constexpr uint8_t shapeInput = 2;       // XCB_SHAPE_SK_INPUT
    constexpr uint8_t unsortedOrdering = 0; // XCB_CLIP_ORDERING_UNSORTED
    const qreal scale = window.devicePixelRatio();
    std::vector<xcb_rectangle_t> rectangles;
    for (const QRect& rect : region) {
        const QRect device = QRectF(rect.x() * scale, rect.y() * scale, rect.width() * scale, rect.height() * scale)
                                 .toAlignedRect();
        rectangles.push_back({static_cast<int16_t>(device.x()), static_cast<int16_t>(device.y()),
                              static_cast<uint16_t>(device.width()), static_cast<uint16_t>(device.height())});
    }
    function(connection, shapeSet, shapeInput, unsortedOrdering, static_cast<xcb_window_t>(window.winId()), 0, 0,
             static_cast<uint32_t>(rectangles.size()), rectangles.data());
    xcb_flush(connection);
    return true;
}

#endif

class LinuxPanelSurface final : public PanelSurface {
public:
    Qt::WindowFlags panelWindowFlags() const override
    {
        Qt::WindowFlags flags =
            Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
        // Outside the window manager the panel is on every desktop, above full-screen
        // windows, and never activated.
        if (onX11())
            flags |= Qt::X11BypassWindowManagerHint;
        return flags;
    }

    bool supportsTranslucency() const override
    {
#ifdef BRINDLEAF_PANEL_X11
        if (onX11())
            return x11CompositorRuns();
#endif
        // Wayland always composites; the offscreen platform keeps its alpha channel.
        const QString platform = QGuiApplication::platformName();
        return platform.startsWith(QLatin1String("wayland")) || platform == QLatin1String("offscreen");
    }

    void setInputRegion(QWidget& window, const QRegion& region) override
    {
        QWindow* handle = window.windowHandle();
        if (!handle)
            return;
#ifdef BRINDLEAF_PANEL_X11
        if (onX11() && setX11InputShape(*handle, region))
            return;
#endif
        // Wayland takes a window's mask as its input region; on X11 without the input shape
        // the mask cuts the window itself to the region, shadow and all, which still lets
        // the clicks through.
        handle->setMask(region);
    }

    double topSafeAreaInset(const QScreen*) const override { return 0; }
};

} // namespace

template <>
std::shared_ptr<PanelSurface> makeSystemImplementation<PanelSurface>()
{
    return std::make_shared<LinuxPanelSurface>();
}

} // namespace platform
