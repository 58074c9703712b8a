/*
 * Paints a drive's theme icon while its path is known to exist, and a tinted symbol otherwise.
 * setModel() starts from the last known probe answer and requests a new one; onProbed() corrects
 * m_pathExists later and repaints if it changed. Painting reads only that remembered flag.
 */
#include "ui/DriveIconView.h"

#include "ui/MountPathProbe.h"
#include "ui/SystemSymbol.h"
#include "ui/ThemeIcons.h"
#include "ui/UiStyle.h"

#include <QIcon>
#include <QPainter>

#include <cmath>

DriveIconView::DriveIconView(double size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
{
    // Rounded up so that a fractional size still fits: 22.5 gives a side of 23.
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
    connect(&MountPathProbe::shared(), &MountPathProbe::probed, this, &DriveIconView::onProbed);
}

DriveIconView::DriveIconView(const DiskVolume& volume, double size, QWidget* parent)
    : DriveIconView(size, parent)
{
    setVolume(volume);
}

void DriveIconView::setVolume(const DiskVolume& volume)
{
    setModel(driveIconModel(volume));
}

void DriveIconView::setModel(const DriveIconModel& model)
{
    const bool samePath = model.pathToProbe == m_model.pathToProbe;
    m_model = model;
    // An unchanged path keeps its answer; a new one must not inherit the old drive's, so without a
    // known answer it starts as false.
    if (!samePath)
        m_pathExists = m_model.pathToProbe && MountPathProbe::shared().lastKnown(*m_model.pathToProbe).value_or(false);
    if (m_model.pathToProbe)
        MountPathProbe::shared().request(*m_model.pathToProbe);
    update();
}

void DriveIconView::onProbed(const QString& path, bool exists)
{
    // The probe is shared, so answers for other views' paths arrive here too.
    if (m_model.pathToProbe != path || m_pathExists == exists)
        return;
    m_pathExists = exists;
    update();
}

bool DriveIconView::showsThemeIcon() const
{
    return m_pathExists && !ThemeIcons::firstOf(m_model.themeIconNames).isNull();
}

QSize DriveIconView::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(m_size));
    return {side, side};
}

void DriveIconView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(0, 0, m_size, m_size);
    if (m_pathExists) {
        const QIcon icon = ThemeIcons::firstOf(m_model.themeIconNames);
        if (!icon.isNull()) {
            const int side = static_cast<int>(std::lround(m_size));
            icon.paint(&p, QRect(0, 0, side, side));
            return;
        }
    }
    // For a size of 40 the box is 22 wide and starts at 9, which centres it.
    const double symbolSide = m_size * 0.55;
    const QRectF box(square.center().x() - symbolSide / 2, square.center().y() - symbolSide / 2, symbolSide, symbolSide);
    SystemSymbol::paint(p, m_model.symbolName, box, UiStyle::color(UiTint::secondary, palette()));
}
