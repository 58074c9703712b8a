/*
 * Keeps one look, sizes the widget to it and paints from it. Setting a look fixes the square and
 * schedules a repaint; painting fills the optional backdrop, then hands the name, a centred box
 * and the tint to SystemSymbol.
 */
#include "ui/SymbolView.h"

#include "ui/SystemSymbol.h"
#include "ui/UiStyle.h"

#include <QPainter>

#include <cmath>

SymbolView::SymbolView(QWidget* parent)
    : QWidget(parent)
{
}

SymbolView::SymbolView(const Look& look, QWidget* parent)
    : QWidget(parent)
{
    setLook(look);
}

void SymbolView::setLook(const Look& look)
{
    // A default look equals the initial member, so an empty name must still get through: otherwise
    // a view built with it would not receive its fixed size.
    if (look == m_look && !look.name.isEmpty())
        return;
    m_look = look;
    const int side = static_cast<int>(std::ceil(look.frame > 0 ? look.frame : look.symbolSize));
    setFixedSize(side, side);
    update();
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, width(), height());
    if (m_look.backdropOpacity > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(UiStyle::color(m_look.backdropTint, palette(), m_look.backdropOpacity));
        if (m_look.backdropRadius > 0)
            p.drawRoundedRect(square, m_look.backdropRadius, m_look.backdropRadius);
        else
            p.drawEllipse(square);
    }
    const double s = m_look.symbolSize;
    SystemSymbol::paint(p, m_look.name, QRectF(square.center().x() - s / 2, square.center().y() - s / 2, s, s),
                        UiStyle::color(m_look.tint, palette()));
}
