#pragma once

#include "menubar/popup/MenuBarPopupViewModel.h"
#include "menubar/popup/PopupActionRunner.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class CoalescedCall;
class DiskMonitorService;
class MenuBarPopupView;

// Keeps the popup in step with the monitor and the settings and places it. Change signals
// become one rebuild on the next turn of the event loop, and only while the popup is shown
// (a hidden popup is rebuilt when it opens), so an idle tray costs nothing. The popup's
// widgets are made when it first opens, not at the application's start. A control's action
// closes the popup first when it may open a dialog, then runs.
class PopupController final : public QObject {
    Q_OBJECT
public:
    PopupController(DiskMonitorService* monitor, PopupActionRunner::ApplicationHooks hooks,
                    QString ejectAllHotKeyText, QObject* parent = nullptr);
    ~PopupController() override;

    // A click on the tray icon: opens the popup under the icon (at the pointer when the icon's
    // place is unknown), or closes it when open.
    void toggle(const QRect& iconGeometry);
    void showAt(const QRect& iconGeometry);
    void hide();
    bool isVisible() const;

    popup::Inputs currentInputs() const;
    MenuBarPopupView* view() const { return ensureView(); }
    int rebuildCount() const { return m_rebuilds; }
    // Replaces what runs an action (tests record instead of ejecting).
    void setActionHandler(std::function<void(const popup::Action&)> handler) { m_handler = std::move(handler); }

private:
    MenuBarPopupView* ensureView() const;
    void rebuild();
    void place(const QRect& iconGeometry);
    void onAction(const popup::Action& action);

    QPointer<DiskMonitorService> m_monitor;
    PopupActionRunner m_runner;
    QString m_hotKeyText;
    mutable MenuBarPopupView* m_view = nullptr;
    CoalescedCall* m_rebuild;
    std::function<void(const popup::Action&)> m_handler;
    QRect m_lastIconGeometry;
    QElapsedTimer m_sinceClosed;
    int m_rebuilds = 0;
};
