/*
 * Shows a model as a tinted capsule holding a dot and a text. setModel stores the model and asks
 * for layout and repaint; sizeHint measures the text and paintEvent draws it. Both use the same
 * font and spacing constants, so a change to the painted layout has to be made in the size
 * calculation too.
 */
#include "ui/StatusBadgeView.h"

#include "ui/UiStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr double dotSide = 7;
constexpr double spacing = 6;
constexpr double insetH = 10;
constexpr double insetV = 4;

QFont badgeFont()
{
    return UiStyle::font(12, QFont::DemiBold, UiStyle::Design::rounded);
}
} // namespace

StatusBadgeView::StatusBadgeView(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

StatusBadgeView::StatusBadgeView(const DiskVolume& volume, const L10n& l10n, QWidget* parent)
    : StatusBadgeView(parent)
{
    setModel(statusBadgeModel(volume, l10n));
}

void StatusBadgeView::setModel(const StatusBadgeModel& model)
{
    if (model == m_model)
        return;
    m_model = model;
    setAccessibleName(model.text);
    // The width depends on the text, so the layout has to ask for the size hint again; a repaint
    // alone would keep the old width.
    updateGeometry();
    update();
}

QSize StatusBadgeView::sizeHint() const
{
    const QFontMetricsF metrics(badgeFont());
    const double width = insetH * 2 + dotSide + spacing + metrics.horizontalAdvance(m_model.text);
    const double height = insetV * 2 + std::max(dotSide, metrics.height());
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void StatusBadgeView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QColor colour = UiStyle::color(m_model.tint, pal);
    // The half-unit inset keeps the whole one-unit outline inside the widget, since a pen paints
    // half its width on either side of the path.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(box, radius, radius);
    p.fillPath(capsule, UiStyle::color(m_model.tint, pal, 0.12));
    p.setPen(QPen(UiStyle::color(m_model.tint, pal, 0.28), 1));
    p.drawPath(capsule);

    const double centreY = height() / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(insetH, centreY - dotSide / 2, dotSide, dotSide));
    p.setFont(badgeFont());
    p.setPen(colour);
    // Everything except the text takes 10 + 7 + 6 + 10 = 33 units of width; the extra 1 gives the
    // text a little slack against rounding.
    p.drawText(QRectF(insetH + dotSide + spacing, 0, width() - insetH * 2 - dotSide - spacing + 1, height()),
               Qt::AlignVCenter | Qt::AlignLeft, m_model.text);
}
