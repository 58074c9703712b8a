/*
 * Builds the application's parts around one disk monitor and joins them by signals: the popup, the
 * console window with its menu bar, and the tray icon. The constructor makes and connects
 * everything but shows nothing; start() then opens the console and, later, the tray icon. Changes
 * to volumes or settings flow back through a coalesced request into updateTray(), which computes
 * the tray's whole state afresh.
 */
#include "app/BrindleafApp.h"

#include "app/AppMenuBar.h"
#include "app/ConsoleWindowFactory.h"
#include "monitor/DiskMonitorService.h"
#include "core/settings/AppSettings.h"
#include "menubar/notch/NotchHUDController.h"
#include "menubar/popup/PopupController.h"
#include "menubar/tray/TrayIconController.h"
#include "services/hotkey/HotKeyService.h"
#include "ui/CoalescedCall.h"
#include "ui/FirstPicture.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QMessageBox>
#include <QSystemTrayIcon>

Q_LOGGING_CATEGORY(lcApp, "brindleaf.app")

BrindleafApp::BrindleafApp(QObject* parent)
    : QObject(parent)
    // The first scan's volumes are asked while the windows are built.
    , m_monitor(new DiskMonitorService({.finishFirstScanLater = true}, this))
    , m_tray(new TrayIconController(this))
    , m_trayUpdate(new CoalescedCall([this] { updateTray(); }, this))
{
    // The monitor announces new drives and outcomes through the notch panel.
    m_monitor->setAnnouncer(NotchHUDController::announcerResolver());
    const QString hotKeyText = HotKeyService::ejectAllDisplay;
    const PopupActionRunner::ApplicationHooks hooks{
        .openConsole = [this] { showConsole(); },
        .quit = [] { QCoreApplication::quit(); },
    };
    m_popup = new PopupController(m_monitor, hooks, hotKeyText, this);
    m_console = makeConsoleWindow(m_monitor);
    m_menuBar = new AppMenuBar(m_monitor, hotKeyText, m_console);
    m_console->setMenuBar(m_menuBar);
    connect(m_menuBar, &AppMenuBar::aboutRequested, this, &BrindleafApp::showAbout);
    connect(m_menuBar, &AppMenuBar::quitRequested, qApp, &QCoreApplication::quit);
    // Called once the popup, console and menu bar exist, and before volumesChanged is connected to
    // the tray below; the direct updateTray() at the end covers what the tray would miss.
    m_monitor->finishFirstScan();

    // The tray's menu runs its actions as the popup's controls do.
    const PopupActionRunner trayRunner(m_monitor, hooks);
    // The runner is captured by value because the local one ends with the constructor.
    connect(m_tray, &TrayIconController::actionTriggered, this, [this, trayRunner](const popup::Action& action) {
        m_popup->hide();
        trayRunner.run(action);
    });
    connect(m_tray, &TrayIconController::clicked, m_popup, &PopupController::toggle);

    // Requests rather than calls updateTray(), so a burst of signals need not redraw the tray for
    // each one.
    const auto request = [this] { m_trayUpdate->request(); };
    connect(m_monitor, &DiskMonitorService::volumesChanged, this, request);
    connect(&AppSettings::shared(), &AppSettings::languageChanged, this, request);
    connect(&AppSettings::shared(), &AppSettings::autoCleanGhostOnEjectChanged, this, request);
    updateTray();
}

BrindleafApp::~BrindleafApp()
{
    // The window was made without this object as parent. Deleting it here, before ~QObject deletes
    // the children, means the monitor still exists while the window and its menu bar go.
    delete m_console;
}

void BrindleafApp::start()
{
    showConsole();
    // The tray icon goes up once the console's first picture is drawn: making it asks the
    // session bus for a StatusNotifierItem host and then talks with the tray host, waits that
    // first picture need not include.
    FirstPicture::whenDrawn(this, [this] {
        m_tray->show();
        qCInfo(lcApp) << "started; tray host present:" << QSystemTrayIcon::isSystemTrayAvailable();
    });
}

void BrindleafApp::showConsole()
{
    if (!m_console)
        return;
    // show() would leave a minimized window minimized, while showNormal() would undo a maximized
    // one, so it is kept for the minimized case.
    if (m_console->isMinimized())
        m_console->showNormal();
    else
        m_console->show();
    // For a console that is already visible, show() changes nothing; these two calls bring it
    // forward.
    m_console->raise();
    m_console->activateWindow();
}

void BrindleafApp::updateTray()
{
    // Icon and menu are made from this one list, so they cannot disagree.
    const QList<DiskVolume> ejectable = m_monitor->ejectableVolumes();
    const AppSettings& settings = AppSettings::shared();
    m_tray->update(trayIconState(ejectable), trayMenuItems({.ejectableVolumes = ejectable,
                                                            .language = settings.language(),
                                                            .autoCleanGhostOnEject = settings.autoCleanGhostOnEject(),
                                                            .ejectAllHotKeyText = HotKeyService::ejectAllDisplay}));
}

void BrindleafApp::showAbout()
{
    // Read at each opening, so a language change needs no signal here; every language but zhHant
    // gets the English title.
    const bool chinese = AppSettings::shared().language() == AppLanguage::zhHant;
    QMessageBox::about(m_console, chinese ? QStringLiteral("關於 Brindleaf") : QStringLiteral("About Brindleaf"),
                       QStringLiteral("Brindleaf %1").arg(QStringLiteral(BRINDLEAF_VERSION)));
}
