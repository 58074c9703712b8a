#pragma once

#include <QObject>
#include <QMainWindow>
#include <QPointer>

class AppMenuBar;
class CoalescedCall;
class DiskMonitorService;
class PopupController;
class QMainWindow;
class TrayIconController;

// The composition root: the one disk monitor, the console window with its menu bar, the tray
// icon and the menu-bar popup, wired to each other. Created once by main() after the
// single-instance guard let this copy run; lives until the process ends.
class BrindleafApp final : public QObject {
    Q_OBJECT
public:
    explicit BrindleafApp(QObject* parent = nullptr);
    ~BrindleafApp() override;

    // Shows the console window, and the tray icon once the console has drawn its first picture.
    void start();
    // Shows the console window (again) and brings it to the front.
    void showConsole();

    DiskMonitorService* monitor() const { return m_monitor; }
    QMainWindow* consoleWindow() const { return m_console; }
    TrayIconController* tray() const { return m_tray; }
    PopupController* popup() const { return m_popup; }
    AppMenuBar* menuBar() const { return m_menuBar; }

private:
    void updateTray();
    void showAbout();

    DiskMonitorService* m_monitor;
    QPointer<QMainWindow> m_console;
    AppMenuBar* m_menuBar = nullptr;
    TrayIconController* m_tray;
    PopupController* m_popup;
    CoalescedCall* m_trayUpdate;
};
