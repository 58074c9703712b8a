/*
 * Paints the sheets' symbols as vector shapes into transparent pixmaps and builds fonts measured
 * in logical pixels. sheetSymbol prepares the pixmap and painter, and paintSymbol picks the
 * drawing by name. Coordinates are fractions of the side s, so a symbol keeps its proportions at
 * any size. The painter's pen and brush carry over from one step to the next, so each branch sets
 * what it needs before drawing.
 */
#include "updates/SheetSymbols.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <cmath>

namespace {

// Leaves the painter without a pen and with the colour as brush; callers set a new pen before
// drawing the mark on top.
void drawCircleFill(QPainter& p, qreal s, const QColor& color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(0, 0, s, s));
}

QPen cutPen(qreal width)
{
    // White is fixed, whatever colour the symbol has, so the mark reads as cut out of the shape.
    QPen pen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    return pen;
}

void paintSymbol(QPainter& p, const QString& name, qreal s, const QColor& color)
{
    if (name == QLatin1String("xmark.circle.fill")) {
        drawCircleFill(p, s, color);
        p.setPen(cutPen(s * 0.1));
        p.drawLine(QPointF(s * 0.34, s * 0.34), QPointF(s * 0.66, s * 0.66));
        p.drawLine(QPointF(s * 0.66, s * 0.34), QPointF(s * 0.34, s * 0.66));
    } else if (name == QLatin1String("checkmark.circle.fill")) {
        drawCircleFill(p, s, color);
        p.setPen(cutPen(s * 0.1));
        // drawPath also fills open paths, so the circle's brush is cleared to leave the tick a
        // mere stroke.
        p.setBrush(Qt::NoBrush);
        QPainterPath tick;
        tick.moveTo(s * 0.28, s * 0.52);
        tick.lineTo(s * 0.44, s * 0.68);
        tick.lineTo(s * 0.72, s * 0.36);
        p.drawPath(tick);
    } else if (name == QLatin1String("arrow.down.circle.fill")) {
        drawCircleFill(p, s, color);
        p.setPen(cutPen(s * 0.1));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(s * 0.5, s * 0.26), QPointF(s * 0.5, s * 0.72));
        QPainterPath head;
        head.moveTo(s * 0.31, s * 0.54);
        head.lineTo(s * 0.5, s * 0.73);
        head.lineTo(s * 0.69, s * 0.54);
        p.drawPath(head);
    } else if (name == QLatin1String("exclamationmark.triangle.fill")) {
        QPainterPath triangle;
        triangle.moveTo(s * 0.5, s * 0.06);
        triangle.lineTo(s * 0.97, s * 0.9);
        triangle.lineTo(s * 0.03, s * 0.9);
        triangle.closeSubpath();
        // Outlining in the fill colour with round joins softens the triangle's corners.
        p.setPen(QPen(color, s * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(color);
        p.drawPath(triangle);
        p.setPen(cutPen(s * 0.1));
        p.drawLine(QPointF(s * 0.5, s * 0.34), QPointF(s * 0.5, s * 0.6));
        // With a round cap, a single point becomes a dot as wide as the pen, s * 0.1.
        p.drawPoint(QPointF(s * 0.5, s * 0.76));
    } else if (name == QLatin1String("arrow.triangle.2.circlepath")) {
        QPen pen(color, s * 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const QRectF ring(s * 0.16, s * 0.16, s * 0.68, s * 0.68);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The arcs cover 30 to 160 and 210 to 340 degrees, leaving two gaps of 50 degrees for the
        // arrow heads.
        p.drawArc(ring, 30 * 16, 130 * 16);
        p.drawArc(ring, 210 * 16, 130 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        const auto arrowHead = [&](qreal angleDeg, qreal direction) {
            const qreal a = qDegreesToRadians(angleDeg);
            // The radius 0.34 is half the ring's side of 0.68, which puts the head's base on the
            // arc. The sine is subtracted because y grows downwards.
            const QPointF c(s * 0.5 + s * 0.34 * std::cos(a), s * 0.5 - s * 0.34 * std::sin(a));
            // Direction 1 points counter-clockwise along the ring, -1 clockwise.
            const QPointF tangent(-std::sin(a) * direction, -std::cos(a) * direction);
            const QPointF normal(std::cos(a), -std::sin(a));
            QPolygonF head;
            head << c + tangent * s * 0.16 << c + normal * s * 0.13 << c - normal * s * 0.13;
            p.drawPolygon(head);
        };
        // Both heads sit where an arc starts and point clockwise, away from it into the gap.
        arrowHead(30, -1);
        arrowHead(210, -1);
    } else if (name == QLatin1String("app.icon")) {
        // A drive with a leaf: the application's own mark.
        QLinearGradient fill(0, 0, 0, s);
        fill.setColorAt(0, QColor(0x3a, 0x9b, 0x5c));
        fill.setColorAt(1, QColor(0x1f, 0x6f, 0x43));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.22, s * 0.22);
        p.setBrush(QColor(255, 255, 255, 235));
        p.drawRoundedRect(QRectF(s * 0.18, s * 0.56, s * 0.64, s * 0.22), s * 0.05, s * 0.05);
        p.setBrush(QColor(0x2f, 0x86, 0x50));
        p.drawEllipse(QRectF(s * 0.66, s * 0.635, s * 0.07, s * 0.07));
        QPainterPath leaf;
        leaf.moveTo(s * 0.32, s * 0.48);
        leaf.cubicTo(s * 0.30, s * 0.22, s * 0.55, s * 0.14, s * 0.72, s * 0.16);
        leaf.cubicTo(s * 0.72, s * 0.36, s * 0.58, s * 0.50, s * 0.32, s * 0.48);
        p.setBrush(QColor(255, 255, 255, 235));
        p.drawPath(leaf);
    } else {
        // Unknown names draw a visible frame, never a bare dot.
        p.setPen(QPen(color, s * 0.08));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
    }
}

} // namespace

QPixmap sheetSymbol(const QString& name, qreal size, const QColor& color, qreal devicePixelRatio)
{
    // Rounded up so that no fraction is cut off: 13 at a ratio of 1.25 is 16.25 and gets 17
    // pixels.
    const int pixels = static_cast<int>(std::ceil(size * devicePixelRatio));
    QPixmap pixmap(pixels, pixels);
    // A new pixmap has undefined content and must be cleared before painting.
    pixmap.fill(Qt::transparent);
    // Set before the painter is created, so that paintSymbol can work in logical units.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSymbol(painter, name, size, color);
    return pixmap;
}

QFont sheetFont(const QWidget* widget, qreal points, int weight, bool monospaced)
{
    QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : widget->font();
    const qreal dpi = widget->logicalDpiY() > 0 ? widget->logicalDpiY() : 96;
    // Qt turns points into pixels by dpi / 72, and this cancels it: 13 at 96 dpi becomes 9.75 pt,
    // which is 13 pixels again.
    font.setPointSizeF(points * 72.0 / dpi);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}
