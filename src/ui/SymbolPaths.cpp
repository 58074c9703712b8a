/*
 * Builds the geometry that the glyph painters share. Most helpers only return a path and leave
 * filling or stroking to the caller, while crossStrokes paints directly. Gear, star, sparkle and
 * shield take their position and size from arguments; the tick and the cross are tied to the
 * centre (12, 12).
 */
#include "ui/SymbolPaths.h"

#include <QtMath>

namespace SymbolPaths {

QPainterPath gear(QPointF centre, qreal outer, qreal inner, int teeth)
{
    QPainterPath path;
    const qreal step = 360.0 / teeth;
    // A quarter of the pitch is the base unit for a tooth's half-width. Eight teeth give a pitch
    // of 45 and a unit of 11.25, so a tooth is about 14.1 degrees to either side at its root and
    // 7.9 at its tip; straight edges join neighbouring teeth.
    const qreal half = step / 4.0;
    for (int i = 0; i < teeth; ++i) {
        const qreal a = i * step;
        const qreal angles[] = {a - half * 1.25, a - half * 0.7, a + half * 0.7, a + half * 1.25};
        const qreal radii[] = {inner, outer, outer, inner};
        for (int k = 0; k < 4; ++k) {
            const qreal rad = qDegreesToRadians(angles[k]);
            const QPointF point(centre.x() + radii[k] * qCos(rad), centre.y() + radii[k] * qSin(rad));
            if (i == 0 && k == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
    }
    path.closeSubpath();
    return path;
}

QPainterPath star(QPointF centre, qreal outer, qreal inner, int points, qreal rotationDegrees)
{
    QPainterPath path;
    for (int i = 0; i < 2 * points; ++i) {
        // The -90 puts the first outer point at the top. Outer and inner points then alternate
        // every 180 / points degrees, which is 15 for twelve points.
        const qreal rad = qDegreesToRadians(rotationDegrees - 90 + i * 180.0 / points);
        const qreal r = i % 2 == 0 ? outer : inner;
        const QPointF point(centre.x() + r * qCos(rad), centre.y() + r * qSin(rad));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

QPainterPath sparkle(QPointF c, qreal r)
{
    QPainterPath path({c.x(), c.y() - r});
    // Control points this close to the centre bend the sides inwards and leave four thin tips; for
    // radius 8 they are 1.28 off the centre on both axes.
    const qreal k = r * 0.16;
    path.quadTo({c.x() + k, c.y() - k}, {c.x() + r, c.y()});
    path.quadTo({c.x() + k, c.y() + k}, {c.x(), c.y() + r});
    path.quadTo({c.x() - k, c.y() + k}, {c.x() - r, c.y()});
    path.quadTo({c.x() - k, c.y() - k}, {c.x(), c.y() - r});
    path.closeSubpath();
    return path;
}

QPainterPath shield(QRectF b)
{
    // Goes from the top centre down the right side to the bottom tip and back up the left. The
    // left curves mirror the right ones, so a changed factor has to be changed in both halves.
    QPainterPath path({b.center().x(), b.top()});
    path.cubicTo({b.center().x() + b.width() * 0.25, b.top() + b.height() * 0.1}, {b.right(), b.top() + b.height() * 0.12},
                 {b.right(), b.top() + b.height() * 0.16});
    path.cubicTo({b.right(), b.top() + b.height() * 0.62}, {b.center().x() + b.width() * 0.2, b.bottom() - b.height() * 0.1},
                 {b.center().x(), b.bottom()});
    path.cubicTo({b.center().x() - b.width() * 0.2, b.bottom() - b.height() * 0.1}, {b.left(), b.top() + b.height() * 0.62},
                 {b.left(), b.top() + b.height() * 0.16});
    path.cubicTo({b.left(), b.top() + b.height() * 0.12}, {b.center().x() - b.width() * 0.25, b.top() + b.height() * 0.1},
                 {b.center().x(), b.top()});
    path.closeSubpath();
    return path;
}

QPainterPath checkmark(qreal s)
{
    // Scales about (12, 12), so a smaller tick stays in place: at 0.85 the left end moves from
    // (7.4, 12.4) to (8.09, 12.34). The stroke width is the caller's to adapt.
    const auto at = [s](qreal x, qreal y) { return QPointF(12 + (x - 12) * s, 12 + (y - 12) * s); };
    return polyline({at(7.4, 12.4), at(10.6, 15.6), at(16.6, 8.8)});
}

// Here half is the reach along each axis and not the length of a stroke: 4 draws from (8, 8) to
// (16, 16) and across.
void crossStrokes(QPainter& p, qreal half, qreal width)
{
    stroke(p, line({12 - half, 12 - half}, {12 + half, 12 + half}), width);
    stroke(p, line({12 + half, 12 - half}, {12 - half, 12 + half}), width);
}

} // namespace SymbolPaths
