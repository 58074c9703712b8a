#include "menubar/notch/NotchPanelWindow.h"

#include "menubar/notch/NotchHUDRootView.h"
#include "platform/PanelSurface.h"

#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

NotchPanelWindow::NotchPanelWindow(NotchHUDController& controller, AppSettings& settings,
                                   std::function<void(const HUDAction&)> onAction)
    : QWidget(nullptr, platform::PanelSurface::shared()->panelWindowFlags())
    , m_translucent(platform::PanelSurface::shared()->supportsTranslucency())
    , m_root(nullptr)
{
    setObjectName(QStringLiteral("BrindleafNotchPanel"));
    setWindowTitle(QStringLiteral("Brindleaf"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground, m_translucent);
    setAttribute(Qt::WA_NoSystemBackground, m_translucent);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(panelWidth, panelHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_root = new NotchHUDRootView(controller, settings, std::move(onAction), m_translucent, this);
    layout->addWidget(m_root);
    connect(m_root, &NotchHUDRootView::cardShapeChanged, this, &NotchPanelWindow::applyCardShape);
}

QRect NotchPanelWindow::frameOnScreen(const QRect& screenGeometry)
{
    return {screenGeometry.x() + screenGeometry.width() / 2 - panelWidth / 2, screenGeometry.y(), panelWidth,
            panelHeight};
}

void NotchPanelWindow::placeAtTopCentre(const QScreen& screen)
{
    const QRect target = frameOnScreen(screen.geometry());
    if (geometry() != target)
        setGeometry(target);
}

void NotchPanelWindow::orderFront()
{
    // A window that appears is mapped on top; one already shown is lifted.
    if (isVisible())
        raise();
    else
        show();
}

void NotchPanelWindow::orderOut()
{
    hide();
}

void NotchPanelWindow::showEvent(QShowEvent*)
{
    // The input region belongs to the native window, which exists only from now on.
    applyCardShape();
}

void NotchPanelWindow::applyCardShape()
{
    const QPainterPath shape = m_root->cardShape().translated(m_root->pos());
    const QRegion region(shape.toFillPolygon().toPolygon());
    if (m_translucent) {
        platform::PanelSurface::shared()->setInputRegion(*this, region);
        return;
    }
    // Without a compositor the window is cut to the card; an empty mask would mean none at
    // all, so the last card's shape stays while there is no card.
    if (!region.isEmpty())
        setMask(region);
}
