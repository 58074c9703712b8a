/*
 * Paints a push button by hand from a look, an optional symbol and the button's text, and works
 * out the size they need. Setting a look or symbol equal to the current one stops early; a real
 * change asks for both a new layout and a repaint. Size and painting take the font, symbol side
 * and gap from the same sources, so a change to how one measures must be made in the other too.
 * Hover is recorded by the enter and leave events and only read while painting.
 */
#include "ui/TintedButton.h"

#include "ui/SystemSymbol.h"
#include "ui/UiStyle.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr double symbolGap = 6;
constexpr double chromeRadius = 6;
} // namespace

TintedButton::TintedButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // With a fixed policy layouts give the button exactly its size hint, so it grows or shrinks
    // only when updateGeometry() announces a new one.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TintedButton::setLook(const ButtonLook& look)
{
    if (look == m_look)
        return;
    m_look = look;
    updateGeometry();
    update();
}

void TintedButton::setSymbol(const QString& systemName)
{
    if (systemName == m_symbol)
        return;
    m_symbol = systemName;
    updateGeometry();
    update();
}

void TintedButton::setContent(const QString& text, const QString& symbol, const ButtonLook& look)
{
    if (text != this->text())
        setText(text);
    setSymbol(symbol);
    setLook(look);
}

QFont TintedButton::labelFont() const
{
    return UiStyle::font(m_look.fontSize, m_look.weight);
}

double TintedButton::symbolSide() const
{
    // Without an explicit size the symbol follows the text: a font size of 13 gives 14.3, rounded
    // to 14.
    return m_look.symbolSize > 0 ? m_look.symbolSize : std::round(m_look.fontSize * 1.1);
}

QSize TintedButton::sizeHint() const
{
    // A button given a fixed size is laid out at that size whatever it asks for; measuring its
    // label's font would load that font for nothing when it shows a symbol alone.
    if (minimumSize() == maximumSize())
        return minimumSize();
    const QFontMetricsF metrics(labelFont());
    double content = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    if (!m_symbol.isEmpty())
        content += symbolSide() + (text().isEmpty() ? 0 : symbolGap);
    const bool chrome = m_look.style != ButtonLook::Style::borderless;
    const double padH = m_look.insetH + (chrome ? 8 : 0);
    const double padV = m_look.insetV + (chrome ? (m_look.large ? 4 : 2) : 0);
    const double height = std::max(metrics.height(), symbolSide()) + 2 * padV;
    // Rounded up so that a fraction of a pixel never cuts the label. A bordered button with no
    // insets, a 40 wide text and a 14 wide symbol asks for 40 + 14 + 6 + 2 * 8 = 76.
    return {static_cast<int>(std::ceil(content + 2 * padH)), static_cast<int>(std::ceil(height))};
}

void TintedButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const bool enabled = isEnabled();
    // One pixel in on every side, because a pen is centred on its path: the 2 wide focus ring then
    // just reaches the widget's edge without being clipped.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath chrome;
    chrome.addRoundedRect(box, chromeRadius, chromeRadius);

    QColor label;
    switch (m_look.style) {
    case ButtonLook::Style::prominent: {
        QColor fill = UiStyle::color(m_look.tint, pal);
        if (isDown())
            fill = fill.darker(118);
        else if (m_hovered && enabled)
            fill = fill.lighter(108);
        if (!enabled)
            fill.setAlphaF(0.38f);
        p.fillPath(chrome, fill);
        label = Qt::white;
        if (!enabled)
            label.setAlphaF(0.75f);
        break;
    }
    case ButtonLook::Style::bordered: {
        const bool dark = UiStyle::isDark(pal);
        // Pressed wins over hovered, so the two never add up: in dark mode 0.12 becomes 0.20 when
        // pressed and 0.16 when hovered.
        double fillOpacity = dark ? 0.12 : 0.05;
        if (isDown())
            fillOpacity += 0.08;
        else if (m_hovered && enabled)
            fillOpacity += 0.04;
        p.fillPath(chrome, UiStyle::controlBackground(pal));
        p.fillPath(chrome, UiStyle::primaryAt(fillOpacity, pal));
        p.setPen(QPen(UiStyle::primaryAt(dark ? 0.16 : 0.14, pal), 1));
        p.drawPath(chrome);
        label = m_look.tintLabel ? UiStyle::color(m_look.tint, pal) : UiStyle::color(UiTint::primary, pal);
        if (!enabled)
            label = UiStyle::primaryAt(0.3, pal);
        break;
    }
    // No fill or outline here, and hovering changes nothing; only the label's colour shows the
    // pressed and disabled states.
    case ButtonLook::Style::borderless:
        label = UiStyle::color(m_look.tint, pal);
        if (isDown())
            label = label.darker(125);
        if (!enabled)
            label.setAlphaF(0.4f);
        break;
    }

    if (hasFocus()) {
        p.setPen(QPen(UiStyle::focusRing(pal), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), chromeRadius, chromeRadius);
    }

    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const double textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    const double symbolWidth = m_symbol.isEmpty() ? 0 : symbolSide() + (text().isEmpty() ? 0 : symbolGap);
    // Symbol, gap and text are centred as one group: in a width of 100 with the sizes 14, 6 and
    // 40, the symbol starts at 20 and the text at 40.
    double x = (width() - textWidth - symbolWidth) / 2;
    if (!m_symbol.isEmpty()) {
        const double side = symbolSide();
        SystemSymbol::paint(p, m_symbol, QRectF(x, (height() - side) / 2, side, side), label);
        x += symbolWidth;
    }
    if (!text().isEmpty()) {
        p.setFont(font);
        p.setPen(label);
        // The spare pixel keeps rounding from clipping the last letter.
        p.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}

void TintedButton::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled()) {
        // Shows the button pressed for a moment and clicks when it is released, so the click
        // arrives after this handler has returned.
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void TintedButton::enterEvent(QEnterEvent* event)
{
    // Recorded even while disabled, so a button enabled under the pointer shows its highlight at
    // once.
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TintedButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
