/*
 * Paints a rounded card behind its children from one stored look, laying down shadow, fill and
 * border in that order so that each covers the one before.
 */
#include "console/detail/CardFrame.h"

#include "ui/UiStyle.h"

#include <QPainter>
#include <QPainterPath>

CardFrame::CardFrame(const Look& look, QWidget* parent)
    : QWidget(parent)
    , m_look(look)
{
    if (look.shadow)
        setContentsMargins(0, 0, 0, 3);
}

void CardFrame::setLook(const Look& look)
{
    m_look = look;
    update();
}

void CardFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    // The half-pixel inset centres the 1-pixel border on whole pixels. With a shadow three more
    // pixels stay free below, so a 100 by 50 widget gets a box from 0.5 to 99.5 across and 0.5 to
    // 46.5 down.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, m_look.shadow ? -3.5 : -0.5);
    if (m_look.shadow) {
        // A soft shadow below the card: a few widening, fading outlines.
        for (int i = 1; i <= 4; ++i) {
            // The cast cuts 12.75 / i down to alphas 12, 6, 4 and 3.
            QColor shade(0, 0, 0, static_cast<int>(255 * 0.05 / i));
            p.setPen(Qt::NoPen);
            p.setBrush(shade);
            p.drawRoundedRect(box.translated(0, 2).adjusted(-i * 0.5, -i * 0.25, i * 0.5, i * 0.5), m_look.radius + i * 0.5,
                              m_look.radius + i * 0.5);
        }
    }
    QPainterPath shape;
    shape.addRoundedRect(box, m_look.radius, m_look.radius);
    if (m_look.controlBackground)
        p.fillPath(shape, UiStyle::controlBackground(pal));
    else
        p.fillPath(shape, m_look.fillTint == UiTint::primary ? UiStyle::primaryAt(m_look.fillOpacity, pal)
                                                               : UiStyle::color(m_look.fillTint, pal, m_look.fillOpacity));
    if (m_look.borderOpacity > 0) {
        p.setPen(QPen(m_look.borderTint == UiTint::primary ? UiStyle::primaryAt(m_look.borderOpacity, pal)
                                                          : UiStyle::color(m_look.borderTint, pal, m_look.borderOpacity),
                      1));
        // Clears the brush that the shadow loop leaves set, or drawPath would fill the card with
        // it.
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }
}
