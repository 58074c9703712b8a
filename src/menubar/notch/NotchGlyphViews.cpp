/*
 * Small widgets that paint the card's glyphs, bars, dots and badge from values fixed at
 * construction. Sizes are set in the constructors, so the paint code can rely on them, and tints
 * are looked up in the palette at each paint, so they follow a palette change. All of them let
 * mouse events through to the widget beneath, so they never take a click or hover from the card.
 * Only the spinner changes by itself, driven by a timer that runs while it is shown.
 */
#include "menubar/notch/NotchGlyphViews.h"

#include "ui/SystemSymbol.h"
#include "menubar/notch/NotchStyle.h"
#include "menubar/notch/NotchVolumeCardsViewModel.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

#include <cmath>
#include <numbers>

NotchSymbolView::NotchSymbolView(QString systemName, double symbolSize, QColor color, QSize frame, QWidget* parent)
    : QWidget(parent)
    , m_systemName(std::move(systemName))
    , m_symbolSize(symbolSize)
    , m_color(std::move(color))
{
    setFixedSize(frame);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NotchSymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPointF centre = QRectF(rect()).center();
    SystemSymbol::paint(painter, m_systemName,
                        QRectF(centre.x() - m_symbolSize / 2, centre.y() - m_symbolSize / 2, m_symbolSize, m_symbolSize),
                        m_color);
}

// ---------------------------------------------------------------------------------------

namespace {
constexpr int spinnerSpokes = 8;
}

NotchSpinner::NotchSpinner(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(20, 20);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NotchSpinner::showEvent(QShowEvent*)
{
    // One step each 100 ms over 8 spokes makes a full turn in 0.8 seconds.
    m_timer.start(100, this);
}

void NotchSpinner::hideEvent(QHideEvent*)
{
    // A hidden spinner would otherwise keep waking the event loop ten times a second for nothing.
    m_timer.stop();
}

void NotchSpinner::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId())
        return;
    m_step = (m_step + 1) % spinnerSpokes;
    update();
}

void NotchSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the middle of the frame, so the spokes below are plain offsets from (0,
    // 0).
    painter.translate(QRectF(rect()).center());
    // The small control size: 16 across inside the 20 frame.
    constexpr double outer = 8;
    // Spokes run from 3.6 to 8 from the centre. The round cap adds half the pen width, 0.95, which
    // still fits within the 10 available.
    constexpr double inner = 3.6;
    const QColor base = NotchStyle::foreground(NotchStyle::Foreground::secondary, palette());
    for (int i = 0; i < spinnerSpokes; ++i) {
        // Steps since this spoke was the brightest. Adding the spoke count keeps the remainder
        // from going negative: with m_step 2, spoke 2 has age 0, spoke 1 has age 1 and spoke 3 has
        // (2 - 3 + 8) % 8 = 7.
        const int age = (m_step - i + spinnerSpokes) % spinnerSpokes;
        QColor c = base;
        // Each step of age takes off 11 percent, so the oldest spoke, age 7, keeps 0.23 of the
        // base alpha and does not vanish.
        c.setAlphaF(static_cast<float>(base.alphaF() * (1.0 - age * 0.11)));
        painter.setPen(QPen(c, 1.9, Qt::SolidLine, Qt::RoundCap));
        // The quarter turn taken off puts spoke 0 at the top. As y grows downwards, higher numbers
        // go clockwise: spoke 2 has angle 0 and points right.
        const double angle = 2 * std::numbers::pi * i / spinnerSpokes - std::numbers::pi / 2;
        painter.drawLine(QPointF(std::cos(angle) * inner, std::sin(angle) * inner),
                         QPointF(std::cos(angle) * outer, std::sin(angle) * outer));
    }
}

// ---------------------------------------------------------------------------------------

NotchUsageBar::NotchUsageBar(double usedFraction, HUDTint fill, QWidget* parent)
    : QWidget(parent)
    , m_usedFraction(usedFraction)
    , m_fill(fill)
{
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

double NotchUsageBar::fillWidth() const
{
    // Worked out from the current width on each call, so the fill stays in proportion when the
    // layout stretches the bar.
    return usageFillWidth(width(), m_usedFraction);
}

void NotchUsageBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Half the height as corner radius gives fully round ends: 2 for the 4-high bar.
    const double radius = height() / 2.0;
    painter.setBrush(NotchStyle::primaryAt(0.10, palette()));
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setBrush(NotchStyle::tint(m_fill, palette()));
    painter.drawRoundedRect(QRectF(0, 0, fillWidth(), height()), radius, radius);
}

// ---------------------------------------------------------------------------------------

NotchStateDot::NotchStateDot(HUDTint tint, double diameter, double ringWidth, QWidget* parent)
    : QWidget(parent)
    , m_tint(tint)
    , m_diameter(diameter)
    , m_ringWidth(ringWidth)
{
    // The ring's pen is centred on the dot's edge, so it reaches half its width outwards on either
    // side and adds one full ring width to the diameter. A dot of 7 with a ring of 1.5 needs 8.5,
    // rounded up to 9.
    const int side = static_cast<int>(std::ceil(diameter + ringWidth));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NotchStateDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const double r = m_diameter / 2;
    painter.setBrush(NotchStyle::tint(m_tint, palette()));
    // A pen of width 0 is not invisible in Qt but draws a line one pixel wide, so a dot without a
    // ring needs no pen at all.
    if (m_ringWidth > 0)
        painter.setPen(QPen(NotchStyle::windowBackground(palette()), m_ringWidth));
    else
        painter.setPen(Qt::NoPen);
    painter.drawEllipse(centre, r, r);
}

// ---------------------------------------------------------------------------------------

namespace {
constexpr double tileSide = 34;
constexpr double tileDot = 9;
constexpr double tileDotOffset = 2;
constexpr double tileDotRing = 1.5;
} // namespace

NotchVolumeTile::NotchVolumeTile(QString systemName, HUDTint state, QWidget* parent)
    : QWidget(parent)
    , m_systemName(std::move(systemName))
    , m_state(state)
{
    // The dot hangs 2 past the tile's corner, its ring a little further.
    const int side = static_cast<int>(std::ceil(tileSide + tileDotOffset + tileDotRing / 2));
    // 34 + 2 + 0.75 is 36.75, so the widget is 37 on each side, larger than the tile itself.
    // Changing one of the tile constants changes this size too.
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NotchVolumeTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(0, 0, tileSide, tileSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(NotchStyle::primaryAt(0.08, palette()));
    painter.drawRoundedRect(tile, 8, 8);
    const double symbol = 20;
    SystemSymbol::paint(painter, m_systemName,
                        QRectF(tile.center().x() - symbol / 2, tile.center().y() - symbol / 2, symbol, symbol),
                        NotchStyle::foreground(NotchStyle::Foreground::primary, palette()));

    // Placed so that the dot's edge lies 2 past the tile: the centre is at 34 + 2 - 4.5 = 31.5,
    // the edge at 36 and the outside of the ring at 36.75.
    const QPointF dotCentre(tileSide + tileDotOffset - tileDot / 2, tileSide + tileDotOffset - tileDot / 2);
    painter.setBrush(NotchStyle::tint(m_state, palette()));
    // The ring in the window colour covers the outer 0.75 of the dot and sets it off from the
    // tile, which leaves 7.5 of the tint visible.
    painter.setPen(QPen(NotchStyle::windowBackground(palette()), tileDotRing));
    painter.drawEllipse(dotCentre, tileDot / 2, tileDot / 2);
}

// ---------------------------------------------------------------------------------------

NotchBadge::NotchBadge(QString text, HUDTint tint, QWidget* parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_tint(tint)
{
    setFont(NotchStyle::font(10.5, QFont::Bold, true));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Leaves 8 on either side of the text and 3 above and below. The fixed size policy makes this hint
// the real size, and paintEvent starts the text at the same 8, so the two must change together.
QSize NotchBadge::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text) + 16)),
            static_cast<int>(std::ceil(metrics.height() + 6))};
}

void NotchBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = NotchStyle::tint(m_tint, palette());
    // Only the capsule is faint; the text below takes the tint again at its own strength.
    fill.setAlphaF(0.15f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const double radius = height() / 2.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setPen(NotchStyle::tint(m_tint, palette()));
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    // drawText takes the baseline here, not the top of the text. The line is centred first and the
    // ascent added: in a badge 20 high with a line height of 14, the baseline lies at 3 plus the
    // ascent.
    painter.drawText(QPointF(8, (height() - metrics.height()) / 2 + metrics.ascent()), m_text);
}

// ---------------------------------------------------------------------------------------

NotchAppIcon::NotchAppIcon(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(15, 15);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NotchAppIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 3.5, 3.5);
    // Set before either branch, so the icon and the drawn replacement get the same rounded
    // corners.
    painter.setClipPath(clip);
    // Read at each paint, so an icon set after this widget was made appears with the next repaint.
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) {
        icon.paint(&painter, rect());
        return;
    }
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(0x3A, 0x9B, 0xFF));
    gradient.setColorAt(1, QColor(0x0A, 0x64, 0xD8));
    painter.fillRect(rect(), gradient);
    SystemSymbol::paint(painter, QStringLiteral("externaldrive.fill"), QRectF(rect()).adjusted(2, 2, -2, -2), Qt::white);
}

// ---------------------------------------------------------------------------------------

NotchDivider::NotchDivider(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NotchDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The separator colour at half its strength.
    painter.fillRect(rect(), NotchStyle::primaryAt(0.12 * 0.5, palette()));
}
