/*
 * Draws the card's pills and close button by hand on top of QAbstractButton, which supplies the
 * pressed state and the clicked signal. Whether the model has a symbol decides the pill's font
 * size, padding and layout. sizeHint and paintEvent must add up the same parts, or the title would
 * be cut off or stand off centre. Colours are looked up from the palette at each paint.
 */
#include "menubar/notch/NotchPillButton.h"

#include "ui/SystemSymbol.h"
#include "menubar/notch/NotchStyle.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr double actionTitleSize = 11;
constexpr double miniTitleSize = 10.5;
constexpr double actionSymbolSize = 10.5;
constexpr double symbolSpacing = 5;

} // namespace

NotchPillButton::NotchPillButton(HUDPill pill, QWidget* parent)
    : QAbstractButton(parent)
    , m_pill(std::move(pill))
{
    // Painting takes the title from m_pill; the text set here is what QAbstractButton itself
    // knows, for example for accessibility.
    setText(m_pill.title);
    setFont(NotchStyle::font(isMini() ? miniTitleSize : actionTitleSize, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

double NotchPillButton::horizontalPadding() const
{
    return isMini() ? 9 : 10;
}

double NotchPillButton::verticalPadding() const
{
    return isMini() ? 4 : 5;
}

// 10.5 × 1.15 = 12.075, rounded to 12, so the symbol's square has whole-number sides.
double NotchPillButton::symbolSize() const
{
    // A symbol stands about as tall as a capital of its font size.
    return std::round(actionSymbolSize * 1.15);
}

QSize NotchPillButton::sizeHint() const
{
    // A title 40 wide and 14 high with a symbol makes 40 + 12 + 5 + 20 = 77 by 14 + 10 = 24.
    // Fractions round up so the title is not clipped.
    const QFontMetricsF metrics(font());
    double width = metrics.horizontalAdvance(m_pill.title);
    double height = metrics.height();
    if (!isMini()) {
        width += symbolSize() + symbolSpacing;
        height = std::max(height, symbolSize());
    }
    return {static_cast<int>(std::ceil(width + 2 * horizontalPadding())),
            static_cast<int>(std::ceil(height + 2 * verticalPadding()))};
}

void NotchPillButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(0.65);

    const QPalette& pal = palette();
    const QRectF capsule = QRectF(rect());
    const double radius = capsule.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_pill.isPrimary ? NotchStyle::tint(m_pill.tint, pal) : NotchStyle::primaryAt(0.08, pal));
    painter.drawRoundedRect(capsule, radius, radius);

    const QColor foreground = m_pill.isPrimary ? QColor(Qt::white) : NotchStyle::foreground(NotchStyle::Foreground::primary, pal);
    const QFontMetricsF metrics(font());
    double x = horizontalPadding();
    if (!isMini()) {
        const double side = symbolSize();
        SystemSymbol::paint(painter, m_pill.systemImage, QRectF(x, (height() - side) / 2, side, side), foreground);
        x += side + symbolSpacing;
    }
    painter.setFont(font());
    painter.setPen(foreground);
    // drawText at a point takes the baseline, so the ascent is added to the top of the centred
    // line.
    const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    painter.drawText(QPointF(x, baseline), m_pill.title);
}

NotchCloseButton::NotchCloseButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize NotchCloseButton::sizeHint() const
{
    // The 9.5 symbol with 4 on every side.
    return {18, 18};
}

void NotchCloseButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(0.65);
    // Taking 4 off each side of an 18 × 18 button leaves a 10 × 10 square for the symbol.
    SystemSymbol::paint(painter, QStringLiteral("xmark"), QRectF(rect()).adjusted(4, 4, -4, -4),
                        NotchStyle::foreground(NotchStyle::Foreground::secondary, palette()));
}
