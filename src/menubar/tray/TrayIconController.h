#pragma once

#include "menubar/tray/TrayIconState.h"
#include "menubar/tray/TrayMenuModel.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>

class QMenu;
class QSystemTrayIcon;

// The tray icon: its picture follows the drives' state (set only when the state changes, so
// the host is not asked to redraw for nothing), its tooltip is "Brindleaf", a left click asks
// for the popup, and its menu offers the popup's actions for hosts that send no click.
class TrayIconController final : public QObject {
    Q_OBJECT

public:
    explicit TrayIconController(QObject* parent = nullptr);
    ~TrayIconController() override;

    // Shows the picture of `state` and the menu `items`. While the menu is open its new items
    // wait until it closes, so an open menu never changes under the pointer.
    void update(TrayIconState state, const QList<TrayMenuItem>& items);
    // Puts the icon in the tray; the icon itself is made on the first call.
    void show();

    std::optional<TrayIconState> shownState() const { return m_state; }
    int iconAssignments() const { return m_iconAssignments; }
    QMenu* menu() const { return m_menu; }
    QSystemTrayIcon* trayIcon() const { return m_tray; } // nothing before the first show()
    // The icon's place on the screen; empty where the host does not say (StatusNotifierItem).
    QRect geometry() const;

Q_SIGNALS:
    // A left click (or the host's activation) on the icon.
    void clicked(QRect iconGeometry);
    void actionTriggered(const popup::Action& action);

private:
    void rebuildMenu();
    void setPicture();

    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_menu;
    std::optional<TrayIconState> m_state;
    QList<TrayMenuItem> m_items;
    QList<TrayMenuItem> m_shownItems;
    bool m_menuOpen = false;
    int m_iconAssignments = 0;
};
