/*
 * Builds a centred column of icon, two title lines and a hint, and fills in its texts from a
 * model. The icon is painted once, in the constructor, with the palette and pixel ratio of that
 * moment; setModel() afterwards touches only the three labels.
 */
#include "console/shell/EmptyStateView.h"

#include "ui/ElidedLabel.h"
#include "ui/SystemSymbol.h"
#include "ui/UiStyle.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The application's icon, 76 × 76 with corners of 18 and a faint inner border; the drive
// symbol on a blue tile when the application has no icon set.
QPixmap appIcon(const QPalette& palette, qreal ratio)
{
    constexpr int side = 76;
    // At a ratio of 2 the pixmap is 152 × 152 device pixels, while the ratio set on it lets the
    // painter keep working in 76 × 76 units.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined, and the area outside the rounded corners is never
    // painted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    // The half-unit inset makes the 1-wide border, centred on this path, cover whole units: the
    // path runs from 0.5 to 75.5, the stroke from 0 to 76.
    clip.addRoundedRect(QRectF(0.5, 0.5, side - 1, side - 1), 18, 18);
    const QIcon icon = QApplication::windowIcon();
    p.setClipPath(clip);
    // An icon that is set but lists no sizes counts as missing too.
    if (!icon.isNull() && !icon.availableSizes().isEmpty()) {
        icon.paint(&p, QRect(0, 0, side, side));
    } else {
        p.fillPath(clip, UiStyle::color(UiTint::blue, palette));
        SystemSymbol::paint(p, QStringLiteral("externaldrive.fill"), QRectF(16, 16, side - 32, side - 32), Qt::white);
    }
    // The border is stroked along the clip path itself, so with clipping on its outer half would
    // be cut away.
    p.setClipping(false);
    p.setPen(QPen(UiStyle::primaryAt(0.08, palette), 1));
    p.drawPath(clip);
    return pixmap;
}

} // namespace

EmptyStateView::EmptyStateView(QWidget* parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_title(new ElidedLabel(this))
    , m_subtitle(new ElidedLabel(this))
    , m_hint(new ElidedLabel(this))
{
    m_icon->setFixedSize(76, 76);
    m_icon->setPixmap(appIcon(palette(), devicePixelRatioF()));
    m_title->setTextStyle(UiStyle::font(22, QFont::Bold, UiStyle::Design::rounded), UiTint::primary);
    m_subtitle->setTextStyle(UiStyle::font(14, QFont::DemiBold), UiTint::secondary);
    m_hint->setTextStyle(UiStyle::font(13), UiTint::secondary);
    m_hint->setMaxLines(0);
    m_hint->setFixedWidth(380);
    for (ElidedLabel* label : {m_title, m_subtitle, m_hint})
        label->setAlignment(Qt::AlignHCenter);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(m_title, 0, Qt::AlignHCenter);
    titles->addWidget(m_subtitle, 0, Qt::AlignHCenter);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(14);
    // Equal stretches above and below keep the column in the vertical middle.
    column->addStretch(1);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addLayout(titles);
    column->addWidget(m_hint, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void EmptyStateView::setModel(const EmptyStateModel& model)
{
    m_title->setTextIfChanged(model.title);
    m_subtitle->setTextIfChanged(model.subtitle);
    m_hint->setTextIfChanged(model.hint);
}
