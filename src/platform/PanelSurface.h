#pragma once

#include "platform/PlatformSlot.h"

#include <QRegion>
#include <Qt>

class QScreen;
class QWidget;

namespace platform {

// What the desktop offers a small panel that floats above every window, on every desktop,
// and never takes the keyboard focus (the heads-up panel at the top of the screen).
class PanelSurface {
public:
    virtual ~PanelSurface() = default;

    // The window flags such a panel needs here.
    virtual Qt::WindowFlags panelWindowFlags() const = 0;

    // Whether a compositor blends translucent windows with what lies below them. Without
    // one the panel is cut to its card's shape instead.
    virtual bool supportsTranslucency() const = 0;

    // Pointer events outside `region` (window coordinates, logical pixels) go through to
    // the windows below; what the window shows does not change. The window must exist
    // natively (shown once) for this to take effect; callers set it again after showing.
    virtual void setInputRegion(QWidget& window, const QRegion& region) = 0;

    // Height of a display cutout (a notch) at the top edge of the screen, in logical pixels;
    // 0 where the screen has none.
    virtual double topSafeAreaInset(const QScreen* screen) const = 0;

    static std::shared_ptr<PanelSurface> shared() { return PlatformSlot<PanelSurface>::get(); }
    static void install(std::shared_ptr<PanelSurface> s) { PlatformSlot<PanelSurface>::install(std::move(s)); }
};

} // namespace platform
