/*
 * Paints a rounded track over the full width and, on top, a gradient fill whose width
 * storageFillWidth derives from the model. The model and the bar height are set separately, and
 * both setters request a repaint. The height is fixed, while the width is left to the layout.
 */
#include "ui/StorageBarView.h"

#include "ui/UiStyle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

StorageBarView::StorageBarView(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setBarHeight(m_height);
}

StorageBarView::StorageBarView(double usedPercentage, bool isDirtyOrLocked, double height, QWidget* parent)
    : StorageBarView(parent)
{
    setBarHeight(height);
    setModel(storageBarModel(usedPercentage, isDirtyOrLocked));
}

void StorageBarView::setModel(const StorageBarModel& model)
{
    if (model == m_model)
        return;
    m_model = model;
    // Despite its name, usedPercentage is a fraction here: 0.426 is announced as "43 %".
    setAccessibleDescription(QStringLiteral("%1 %").arg(std::lround(model.usedPercentage * 100)));
    update();
}

void StorageBarView::setBarHeight(double height)
{
    m_height = height;
    // The widget takes whole pixels but painting uses the unrounded height: a height of 7.5
    // reserves 8 pixels and paints 7.5 of them.
    setFixedHeight(static_cast<int>(std::ceil(height)));
    update();
}

QSize StorageBarView::sizeHint() const
{
    return {120, static_cast<int>(std::ceil(m_height))};
}

void StorageBarView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const double w = width();
    const double h = m_height;
    QPainterPath track;
    track.addRoundedRect(QRectF(0, 0, w, h), h / 2, h / 2);
    p.fillPath(track, UiStyle::primaryAt(0.08, pal));

    const double fillWidth = storageFillWidth(m_model.usedPercentage, w, h);
    QPainterPath fill;
    fill.addRoundedRect(QRectF(0, 0, fillWidth, h), h / 2, h / 2);
    // The gradient spans the fill and not the track, so the end colour sits at the tip of the fill
    // however full the volume is.
    QLinearGradient gradient(0, 0, fillWidth, 0);
    // A new enumerator needs its own case, because a gradient without colour stops is painted by
    // Qt from black to white.
    switch (m_model.gradient) {
    case StorageBarGradient::normal:
        gradient.setColorAt(0, UiStyle::color(UiTint::blue, pal));
        gradient.setColorAt(1, UiStyle::color(UiTint::blue, pal, 0.85));
        break;
    case StorageBarGradient::nearlyFull:
        gradient.setColorAt(0, UiStyle::color(UiTint::orange, pal));
        gradient.setColorAt(1, UiStyle::color(UiTint::red, pal));
        break;
    case StorageBarGradient::dirtyLocked:
        gradient.setColorAt(0, UiStyle::color(UiTint::orange, pal));
        gradient.setColorAt(1, UiStyle::color(UiTint::red, pal, 0.85));
        break;
    }
    p.fillPath(fill, gradient);
}
