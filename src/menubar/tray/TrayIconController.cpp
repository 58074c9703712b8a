#include "menubar/tray/TrayIconController.h"

#include "menubar/tray/TrayIconPainter.h"

#include <QMenu>
#include <QSystemTrayIcon>

TrayIconController::TrayIconController(QObject* parent)
    : QObject(parent)
    , m_menu(new QMenu())
{
    m_menu->setAccessibleName(QStringLiteral("Brindleaf"));
    connect(m_menu, &QMenu::aboutToShow, this, [this] { m_menuOpen = true; });
    connect(m_menu, &QMenu::aboutToHide, this, [this] {
        m_menuOpen = false;
        // After the triggered item has run.
        QMetaObject::invokeMethod(this, &TrayIconController::rebuildMenu, Qt::QueuedConnection);
    });
}

TrayIconController::~TrayIconController()
{
    // A QMenu takes only a widget as parent, so this object deletes it by hand; the tray icon is a
    // child and goes later, with the QObject base.
    delete m_menu;
}

void TrayIconController::update(TrayIconState state, const QList<TrayMenuItem>& items)
{
    // m_state is empty at first, so the first state counts as a change.
    if (m_state != state) {
        m_state = state;
        if (m_tray)
            setPicture();
    }
    m_items = items;
    rebuildMenu();
}

void TrayIconController::show()
{
    if (!m_tray) {
        // Made only now: making it asks the session bus whether a StatusNotifierItem host is
        // there, a wait the console's first picture need not include.
        m_tray = new QSystemTrayIcon(this);
        m_tray->setToolTip(QStringLiteral("Brindleaf"));
        m_tray->setContextMenu(m_menu);
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                Q_EMIT clicked(geometry());
        });
        if (m_state)
            setPicture();
        rebuildMenu();
    }
    m_tray->show();
}

void TrayIconController::setPicture()
{
    m_tray->setIcon(TrayIconPainter::icon(*m_state));
    ++m_iconAssignments;
}

QRect TrayIconController::geometry() const
{
    return m_tray ? m_tray->geometry() : QRect();
}

void TrayIconController::rebuildMenu()
{
    // Only the icon opens the menu: until it is made, its entries (one for each drive) are
    // not worth making before the console's first picture.
    if (!m_tray || m_menuOpen || m_items == m_shownItems)
        return;
    popup::syncMenu(*m_menu, m_items, [this](const popup::Action& action) { Q_EMIT actionTriggered(action); });
    m_shownItems = m_items;
}
