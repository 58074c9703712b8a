/*
 * Opens, closes, fills and positions the popup window. Change signals go through one coalesced
 * request to rebuild, which collects currentInputs, turns them into a view model, gives that to
 * the view and places the view again if it is shown. toggle picks hide or showAt from the view's
 * visibility and the time since it last closed. Actions raised by the view arrive in onAction.
 */
#include "menubar/popup/PopupController.h"

#include "monitor/DiskMonitorService.h"
#include "core/settings/AppSettings.h"
#include "ui/CoalescedCall.h"
#include "menubar/popup/MenuBarPopupView.h"
#include "menubar/popup/PopupPlacement.h"
#include "menubar/popup/PopupSections.h"

#include <QToolButton>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {
// A click on the tray icon while the popup is open first closes it (the click lands outside
// the popup) and then arrives as a toggle; within this time it must not open it again.
constexpr qint64 reopenGuardMs = 300;
} // namespace

PopupController::PopupController(DiskMonitorService* monitor, PopupActionRunner::ApplicationHooks hooks,
                                 QString ejectAllHotKeyText, QObject* parent)
    : QObject(parent)
    , m_monitor(monitor)
    , m_runner(monitor, std::move(hooks))
    , m_hotKeyText(std::move(ejectAllHotKeyText))
    , m_rebuild(new CoalescedCall([this] { rebuild(); }, this))
{
    // Visibility is tested when the signal arrives, not when the rebuild runs, so a request made
    // just before closing can still refresh a hidden view; rebuild then skips placing it.
    const auto request = [this] {
        if (isVisible())
            m_rebuild->request();
    };
    // Without a monitor the popup still follows the settings.
    if (monitor) {
        connect(monitor, &DiskMonitorService::volumesChanged, this, request);
        connect(monitor, &DiskMonitorService::popupSelectedVolumeIDChanged, this, request);
        connect(monitor, &DiskMonitorService::isBusyVolumeIDChanged, this, request);
    }
    AppSettings& settings = AppSettings::shared();
    connect(&settings, &AppSettings::languageChanged, this, request);
    connect(&settings, &AppSettings::autoMountNTFSReadWriteChanged, this, request);
    connect(&settings, &AppSettings::autoCleanGhostOnEjectChanged, this, request);
    connect(&settings, &AppSettings::sleepGuardEnabledChanged, this, request);
}

// Makes the view on the first call and returns the same one afterwards. It is const because view()
// is; the cast supplies the non-const receiver that the connections need.
MenuBarPopupView* PopupController::ensureView() const
{
    if (!m_view) {
        m_view = new MenuBarPopupView;
        auto* self = const_cast<PopupController*>(this);
        connect(m_view, &MenuBarPopupView::actionRequested, self, &PopupController::onAction);
        // Starts the clock that toggle compares with the reopen guard.
        connect(m_view, &MenuBarPopupView::closed, self, [self] { self->m_sinceClosed.start(); });
    }
    return m_view;
}

PopupController::~PopupController()
{
    // The view has no parent, so it is deleted here, while the timer its closed signal starts
    // still exists. A popup that never opened leaves a null pointer, which delete accepts.
    delete m_view;
}

popup::Inputs PopupController::currentInputs() const
{
    const AppSettings& settings = AppSettings::shared();
    popup::Inputs inputs{.language = settings.language(),
                         .autoMountNTFSReadWrite = settings.autoMountNTFSReadWrite(),
                         .autoCleanGhostOnEject = settings.autoCleanGhostOnEject(),
                         .sleepGuardEnabled = settings.sleepGuardEnabled(),
                         .ejectAllHotKeyText = m_hotKeyText};
    // The pointer becomes null when the service is destroyed; the inputs then come from the
    // settings and the hot key text alone.
    if (m_monitor) {
        inputs.externalVolumes = m_monitor->externalVolumes();
        inputs.networkVolumes = m_monitor->networkVolumes();
        inputs.popupSelectedVolumeID = m_monitor->popupSelectedVolumeID();
        inputs.isBusyVolumeID = m_monitor->isBusyVolumeID();
    }
    return inputs;
}

void PopupController::rebuild()
{
    ++m_rebuilds;
    ensureView()->setViewModel(popup::buildViewModel(currentInputs()));
    // New content can change the height, so a shown popup is placed again from its last icon
    // rectangle. At the first opening the view is still hidden and showAt places it.
    if (m_view->isVisible())
        place(m_lastIconGeometry);
}

bool PopupController::isVisible() const
{
    return m_view && m_view->isVisible();
}

void PopupController::toggle(const QRect& iconGeometry)
{
    if (isVisible()) {
        hide();
        return;
    }
    // The timer is invalid until the popup first closes, so the first click is not held back. A
    // toggle 120 ms after closing is dropped; one at 300 ms opens.
    if (m_sinceClosed.isValid() && m_sinceClosed.elapsed() < reopenGuardMs)
        return;
    showAt(iconGeometry);
}

void PopupController::showAt(const QRect& iconGeometry)
{
    m_lastIconGeometry = iconGeometry;
    rebuild(); // makes the view the first time
    // Must follow rebuild, because place uses m_view and measures its new content.
    place(iconGeometry);
    m_view->show();
    m_view->raise();
    m_view->activateWindow();
    // Keyboard users start at the top, on the gear menu.
    m_view->header()->gearButton()->setFocus(Qt::PopupFocusReason);
}

void PopupController::hide()
{
    if (m_view)
        m_view->hide();
}

void PopupController::place(const QRect& iconGeometry)
{
    const QPoint pointer = QCursor::pos();
    const bool known = iconGeometry.isValid() && !iconGeometry.isEmpty();
    QScreen* screen = QGuiApplication::screenAt(known ? iconGeometry.center() : pointer);
    // screenAt gives null for a point that lies on no screen.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    // The height is fitted first, because frame centres and limits the popup by the size the view
    // has at that moment.
    m_view->fitHeight(PopupPlacement::height(m_view->contentHeight(), available));
    m_view->setGeometry(PopupPlacement::frame(iconGeometry, pointer, m_view->size(), available));
}

void PopupController::onAction(const popup::Action& action)
{
    if (popup::closesPopup(action))
        hide();
    // A handler set from outside replaces the runner altogether; the closing above happens either
    // way.
    if (m_handler)
        m_handler(action);
    else
        m_runner.run(action);
}
