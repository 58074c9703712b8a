/*
 * Draws the alert by hand from the value given to setAlert, which also feeds the button's text,
 * accessible name and enabled state. Clicking goes through QAbstractButton; what a click means is
 * left to the owner, which reads alert(). The size hint and the painting use the same insets and
 * font, so a change to one has to be carried over to the other.
 */
#include "menubar/popup/PopupAlertButton.h"

#include "ui/SystemSymbol.h"
#include "ui/UiStyle.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr double insetH = 10;
constexpr double insetV = 6;
constexpr double gap = 6;
} // namespace

PopupAlertButton::PopupAlertButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PopupAlertButton::setAlert(const popup::AlertButton& alert)
{
    // The model is set again on refreshes that change nothing here; leaving early saves a new
    // layout and a repaint.
    if (alert == m_alert)
        return;
    m_alert = alert;
    setText(alert.text);
    setAccessibleName(alert.text);
    setEnabled(alert.enabled);
    updateGeometry();
    update();
}

QFont PopupAlertButton::textFont() const
{
    return UiStyle::font(m_alert.kind == popup::AlertKind::repair ? 11.5 : 11, QFont::DemiBold);
}

QSize PopupAlertButton::sizeHint() const
{
    const QFontMetricsF metrics(textFont());
    // Besides the text this adds 20 of insets, 14 for the symbol, 10 for the chevron and two gaps
    // of 6, so a text 100 wide asks for 156. The chevron's room is counted even when it is not
    // shown.
    return {static_cast<int>(std::ceil(2 * insetH + 14 + gap + metrics.horizontalAdvance(m_alert.text) + gap + 10)),
            static_cast<int>(std::ceil(2 * insetV + std::max(14.0, metrics.height())))};
}

QSize PopupAlertButton::minimumSizeHint() const
{
    // The width may shrink well below the hint because the text is elided when painted; the height
    // may not.
    return {80, sizeHint().height()};
}

void PopupAlertButton::keyPressEvent(QKeyEvent* event)
{
    // The base class handles Space. Accepting the event here keeps Return from travelling on to
    // the parent widgets.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (isEnabled())
            click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PopupAlertButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const double fade = isEnabled() ? 1.0 : 0.45;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(shape, UiStyle::color(m_alert.tint, pal, (isDown() ? 0.2 : 0.12) * fade));
    if (hasFocus()) {
        p.setPen(QPen(UiStyle::focusRing(pal), 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
    }

    const QColor ink = UiStyle::color(m_alert.tint, pal, fade);
    const double symbol = 13;
    const double midY = height() / 2.0;
    SystemSymbol::paint(p, m_alert.symbol, QRectF(insetH, midY - symbol / 2, symbol, symbol), ink);
    double right = width() - insetH;
    if (m_alert.showsChevron) {
        const double chevron = 10;
        SystemSymbol::paint(p, QStringLiteral("chevron.right"), QRectF(right - chevron, midY - chevron / 2, chevron, chevron), ink);
        right -= chevron + gap;
    }
    const QFont font = textFont();
    p.setFont(font);
    p.setPen(ink);
    // The text takes what the symbol and the chevron leave. At a width of 308 with a chevron,
    // right is 282 and the box runs from 29 for 253; without one it is 269 wide.
    const QRectF textBox(insetH + symbol + gap, 0, right - insetH - symbol - gap, height());
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font).elidedText(m_alert.text, Qt::ElideRight, textBox.width()));
}
