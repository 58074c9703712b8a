/*
 * Paints the sheets' cards, dividers, choice marks and content buttons from small look or state
 * values, using the widget's current palette on each paint. Setters store a value and schedule a
 * repaint only when it differs from the old one. SheetCard and ContentButton share paintCard(), so
 * a plain card and a clickable one with the same look have the same face.
 */
#include "console/sheets/SheetParts.h"

#include "ui/SystemSymbol.h"
#include "ui/UiStyle.h"

#include <QLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

void paintCard(QWidget& widget, const SheetCard::Look& look)
{
    QPainter p(&widget);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = widget.palette();
    // A pen is centred on its path, so the box shrinks by half the border width: a width of 1
    // insets it by 0.5 and the stroke covers exactly the outermost pixel. A width of 0 gives no
    // inset and no pen.
    const double inset = look.borderWidth / 2;
    const QRectF box = QRectF(widget.rect()).adjusted(inset, inset, -inset, -inset);
    p.setBrush(UiStyle::color(look.fill, pal, look.fillOpacity));
    p.setPen(look.borderWidth > 0 ? QPen(UiStyle::color(look.border, pal, look.borderOpacity), look.borderWidth)
                                  : QPen(Qt::NoPen));
    p.drawRoundedRect(box, look.radius, look.radius);
}

} // namespace

SheetCard::SheetCard(const Look& look, QWidget* parent) : QWidget(parent), m_look(look) {}

void SheetCard::setLook(const Look& look)
{
    if (look == m_look)
        return;
    m_look = look;
    update();
}

void SheetCard::paintEvent(QPaintEvent*)
{
    paintCard(*this, m_look);
}

SheetDivider::SheetDivider(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SheetDivider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), UiStyle::primaryAt(0.12, palette()));
}

ChoiceMark::ChoiceMark(Shape shape, double size, QWidget* parent) : QWidget(parent), m_shape(shape)
{
    // The fraction is cut off, so 15.5 becomes 15; painting measures width() and therefore follows
    // the truncated size.
    setFixedSize(static_cast<int>(size), static_cast<int>(size));
    // Clicks pass through the mark to the widget beneath it, such as the button whose face it is
    // part of.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ChoiceMark::setState(bool on, UiTint onTint)
{
    if (on == m_on && onTint == m_onTint)
        return;
    m_on = on;
    m_onTint = onTint;
    update();
}

void ChoiceMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const double side = width();
    // The stroke grows with the mark but never drops below 1.4. At side 22 it is 2, and the
    // outline is inset by 1.5 on each side; at side 14 the division gives about 1.27, so 1.4
    // applies.
    const double stroke = std::max(1.4, side / 11);
    const QRectF outer = QRectF(0, 0, side, side).adjusted(stroke / 2 + 0.5, stroke / 2 + 0.5, -stroke / 2 - 0.5,
                                                          -stroke / 2 - 0.5);
    const QColor off = UiStyle::color(UiTint::secondary, pal);
    // A disabled mark keeps its shape but loses its tint, so a chosen option still reads as
    // chosen.
    const QColor on = isEnabled() ? UiStyle::color(m_onTint, pal) : off;
    if (m_shape == Shape::round) {
        p.setPen(QPen(m_on ? on : off, stroke));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(outer);
        if (m_on) {
            p.setPen(Qt::NoPen);
            p.setBrush(on);
            const double r = side * 0.24;
            p.drawEllipse(outer.center(), r, r);
        }
        return;
    }
    if (m_on) {
        SystemSymbol::paint(p, QStringLiteral("checkmark.square.fill"), QRectF(0, 0, side, side), on);
        return;
    }
    p.setPen(QPen(off, stroke));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(outer, side * 0.2, side * 0.2);
}

ContentButton::ContentButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

void ContentButton::setCardLook(const SheetCard::Look& look)
{
    if (look == m_look)
        return;
    m_look = look;
    update();
}

QSize ContentButton::sizeHint() const
{
    return layout() ? layout()->totalSizeHint() : QAbstractButton::sizeHint();
}

QSize ContentButton::minimumSizeHint() const
{
    return layout() ? layout()->totalMinimumSize() : QAbstractButton::minimumSizeHint();
}

void ContentButton::paintEvent(QPaintEvent*)
{
    paintCard(*this, m_look);
    // paintCard() has already destroyed its painter here, which matters because a widget accepts
    // only one active painter at a time. The ring is 2 wide and inset by 1, so it stays inside the
    // widget and lies over the card's border.
    if (hasFocus()) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(UiStyle::focusRing(palette()), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), m_look.radius, m_look.radius);
    }
}
