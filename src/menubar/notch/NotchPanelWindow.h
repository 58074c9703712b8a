#pragma once

#include "menubar/notch/HUDAction.h"

#include <QWidget>

#include <functional>

class AppSettings;
class NotchHUDController;
class NotchHUDRootView;
class QScreen;

// The window of the notch panel: 420 × 360, hanging from the top edge of the screen,
// above every window and on every desktop, never taking the focus. Where the desktop blends
// windows it is transparent around the card and clicks there reach the windows below;
// elsewhere it is cut to the card's shape. Made once and reused for every card.
class NotchPanelWindow final : public QWidget {
    Q_OBJECT
public:
    NotchPanelWindow(NotchHUDController& controller, AppSettings& settings,
                     std::function<void(const HUDAction&)> onAction);

    static constexpr int panelWidth = 420;
    static constexpr int panelHeight = 360;

    NotchHUDRootView* rootView() const { return m_root; }
    bool isTranslucent() const { return m_translucent; }

    // The panel's frame for a screen: centred horizontally, its top on the screen's top edge
    // (any top bar of the desktop included).
    static QRect frameOnScreen(const QRect& screenGeometry);
    // Moves the panel there, touching the window only when its frame differs.
    void placeAtTopCentre(const QScreen& screen);
    void orderFront();
    void orderOut();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyCardShape();

    bool m_translucent;
    NotchHUDRootView* m_root;
};
