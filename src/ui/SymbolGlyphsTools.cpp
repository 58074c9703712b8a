/*
 * Paints tools, arrows, chevrons and other pictures and registers them by name in the shared
 * table. Small local helpers build the pencil body, the arrow heads and the clockwise arrow that
 * several symbols use. Within a symbol the order of painting counts: clearing() cuts into what is
 * already there, and strokes that must stay whole come after it.
 */
#include "ui/SymbolGlyphs.h"
#include "ui/SymbolPaths.h"

#include <QtMath>

// Tools, arrows, chevrons and the remaining pictures.
using namespace SymbolPaths;

namespace {

void gearshape(QPainter& p)
{
    stroke(p, gear({12, 12}, 10.2, 7.8, 8), 1.7);
    stroke(p, circle({12, 12}, 3.1), 1.7);
}

void gearshapeFill(QPainter& p)
{
    fillRounded(p, gear({12, 12}, 10.4, 8, 8), 1);
    clearing(p, [&] { fill(p, circle({12, 12}, 3.3)); });
}

void ellipsisCircle(QPainter& p)
{
    stroke(p, circle({12, 12}, 9.8), 1.7);
    // The dots sit 4.4 units apart with the middle one on the centre; a radius of 1.45 leaves 1.5
    // units between them.
    for (qreal x : {7.6, 12.0, 16.4})
        fill(p, circle({x, 12}, 1.45));
}

// Scales the full-size outline about the origin and then shifts it. With 0.82 and (2.6, 0.4), the
// writing tip moves from (3.2, 20.8) to about (5.2, 17.5), which makes room for the line under the
// pencil.
QPainterPath pencilBody(qreal s, QPointF offset)
{
    const auto at = [&](qreal x, qreal y) { return QPointF(offset.x() + x * s, offset.y() + y * s); };
    return polyline({at(16.2, 3.2), at(20.8, 7.8), at(8.4, 20.2), at(3.2, 20.8), at(3.8, 15.6)}, true);
}

void pencil(QPainter& p)
{
    fillRounded(p, pencilBody(1, {0, 0}), 1.2);
    // The cut runs parallel to the pencil's blunt end, from (16.2, 3.2) to (20.8, 7.8), and sets
    // that end apart from the shaft.
    clearing(p, [&] { stroke(p, line({13.6, 5.8}, {18.2, 10.4}), 1.3); });
}

void pencilAndOutline(QPainter& p)
{
    fillRounded(p, pencilBody(0.82, {2.6, 0.4}), 1);
    // These are the cut's coordinates from pencil() after the same scale and shift, rounded:
    // (13.6, 5.8) becomes (13.8, 5.2). They do not follow pencilBody's arguments, so a new scale
    // or offset needs new numbers here.
    clearing(p, [&] { stroke(p, line({13.8, 5.2}, {17.6, 9}), 1.1); });
    stroke(p, line({3, 21.6}, {21, 21.6}), 1.6);
}

void trash(QPainter& p)
{
    stroke(p, line({3.5, 6.5}, {20.5, 6.5}), 1.8);
    // Left open, since the lid line at y 6.5 already closes the handle from below.
    stroke(p, polyline({{9, 6.5}, {9.5, 3.5}, {14.5, 3.5}, {15, 6.5}}), 1.6);
    stroke(p, polyline({{5.6, 6.5}, {6.8, 20.5}, {17.2, 20.5}, {18.4, 6.5}}), 1.8);
    stroke(p, line({10, 10}, {10.3, 17}), 1.4);
    stroke(p, line({14, 10}, {13.7, 17}), 1.4);
}

void trashFill(QPainter& p)
{
    stroke(p, line({3.5, 6}, {20.5, 6}), 2);
    stroke(p, polyline({{9, 6}, {9.5, 3.2}, {14.5, 3.2}, {15, 6}}), 1.7);
    fillRounded(p, polyline({{5.4, 7.6}, {6.7, 21}, {17.3, 21}, {18.6, 7.6}}, true), 1.2);
    clearing(p, [&] {
        stroke(p, line({10, 10.8}, {10.3, 17.6}), 1.3);
        stroke(p, line({14, 10.8}, {13.7, 17.6}), 1.3);
    });
}

void wrenchAndScrewdriverFill(QPainter& p)
{
    // Screwdriver from the lower right, wrench from the lower left.
    stroke(p, line({18.8, 18.8}, {15.2, 15.2}), 4.2);
    // Handle, shaft and tip lie on one diagonal, and each part starts where the one before it
    // ends; only the widths drop, from 4.2 to 1.8 to 1.1.
    stroke(p, line({15.2, 15.2}, {6.2, 6.2}), 1.8);
    stroke(p, line({6.2, 6.2}, {4.6, 4.6}), 1.1);
    stroke(p, line({4.8, 19.2}, {12.6, 11.4}), 3);
    fill(p, circle({15.4, 8.6}, 4.4));
    // Turns the round head into an open jaw. The bite's far edge is about 5.1 units from the
    // head's centre, beyond its radius of 4.4, so it breaks through the rim instead of leaving a
    // hole.
    clearing(p, [&] { fill(p, circle({17.4, 6.6}, 2.3)); });
}

void sparkles(QPainter& p)
{
    fill(p, sparkle({10, 13.5}, 8));
    fill(p, sparkle({18.6, 5.2}, 3.6));
    fill(p, sparkle({19.2, 17.6}, 2.6));
}

// Builds a closed triangle backwards from its tip. With y pointing down, 0 degrees points right
// and positive angles turn clockwise on screen. The base is 1.5 times as wide as the head is long:
// tip (10, 10), angle 0 and size 4 give base corners at (6, 13) and (6, 7).
QPainterPath arrowHead(QPointF tip, qreal angleDegrees, qreal size)
{
    const qreal rad = qDegreesToRadians(angleDegrees);
    const QPointF back(-qCos(rad) * size, -qSin(rad) * size);
    const QPointF side(-qSin(rad) * size * 0.75, qCos(rad) * size * 0.75);
    return polyline({tip, tip + back + side, tip + back - side}, true);
}

// A clockwise arrow around (c) with radius r, its head at the top right.
void clockwiseArrow(QPainter& p, QPointF c, qreal r, qreal width)
{
    // Qt's angles run counter-clockwise with y pointing down; the sweep is drawn from the
    // tail at the upper right round to the head above the centre.
    stroke(p, arc(c, r, 60, 290), width);
    const qreal rad = qDegreesToRadians(60.0);
    // The sine is subtracted because arc angles run counter-clockwise while y grows downwards. For
    // centre (12, 12.8) and radius 8 the point is about (16, 5.9), on the arc's 60 degree end.
    const QPointF tail(c.x() + r * qCos(rad), c.y() - r * qSin(rad));
    // The head's length and its nudge scale with the radius, so it is 4.4 long at radius 8 and
    // 2.75 at radius 5.
    fillRounded(p, arrowHead(tail + QPointF(r * 0.12, r * 0.04), -30, r * 0.55), width * 0.4);
}

void arrowClockwise(QPainter& p)
{
    clockwiseArrow(p, {12, 12.8}, 8, 2);
}

void arrowClockwiseCircleFill(QPainter& p)
{
    fill(p, circle({12, 12}, 10.5));
    clearing(p, [&] { clockwiseArrow(p, {12, 12.6}, 5, 1.8); });
}

void arrowDownCircleFill(QPainter& p)
{
    fill(p, circle({12, 12}, 10.5));
    clearing(p, [&] {
        stroke(p, line({12, 6.5}, {12, 16.5}), 2.2);
        stroke(p, polyline({{7.8, 12.6}, {12, 16.8}, {16.2, 12.6}}), 2.2);
    });
}

void arrowRight(QPainter& p)
{
    stroke(p, line({4, 12}, {19.5, 12}), 2.2);
    // The head's corner is exactly the end of the shaft, so moving one means moving the other.
    stroke(p, polyline({{13.5, 6}, {19.5, 12}, {13.5, 18}}), 2.2);
}

void arrowTriangleCirclepath(QPainter& p)
{
    // The two arcs start half a turn apart and cover 150 degrees each, which leaves two gaps of 30
    // degrees. The heads mirror each other through the centre: their coordinates add up to 24 and
    // their angles differ by 180. Changing one side alone would break the symmetry.
    stroke(p, arc({12, 12}, 8, 20, 150), 2);
    stroke(p, arc({12, 12}, 8, 200, 150), 2);
    fill(p, arrowHead({4.4, 9.6}, 110, 4));
    fill(p, arrowHead({19.6, 14.4}, -70, 4));
}

void leafFill(QPainter& p)
{
    QPainterPath leaf({4, 20});
    leaf.cubicTo({2.5, 10}, {9, 3.5}, {21, 3});
    leaf.cubicTo({21, 14}, {14, 20.5}, {4, 20});
    leaf.closeSubpath();
    fill(p, leaf);
    clearing(p, [&] {
        QPainterPath vein({5.5, 18.5});
        vein.quadTo({11, 11}, {17, 7});
        stroke(p, vein, 1.4);
    });
    // Drawn after the vein is cut, because the two overlap near (5.5, 18.5) and the cut would
    // otherwise go through the stem.
    stroke(p, line({3, 21}, {6, 18}), 1.6);
}

void network(QPainter& p)
{
    stroke(p, circle({12, 12}, 9.6), 1.6);
    QPainterPath meridian;
    // The ellipse is as tall as the circle, so the meridian meets the ring at both poles.
    meridian.addEllipse(QPointF(12, 12), 4.2, 9.6);
    stroke(p, meridian, 1.4);
    stroke(p, line({2.4, 12}, {21.6, 12}), 1.4);
    // At 5 units from the centre the circle spans about 3.8 to 20.2, so lines from 4 to 20 end on
    // the ring without sticking out.
    stroke(p, line({4, 7}, {20, 7}), 1.2);
    stroke(p, line({4, 17}, {20, 17}), 1.2);
}

void magnifyingglassCircle(QPainter& p)
{
    stroke(p, circle({12, 12}, 10), 1.6);
    stroke(p, circle({10.8, 10.8}, 3.8), 1.7);
    // The handle starts where the lens crosses the diagonal, at about 13.5 on both axes.
    stroke(p, line({13.6, 13.6}, {16.6, 16.6}), 2);
}

void chevronDown(QPainter& p)
{
    stroke(p, polyline({{5, 8.5}, {12, 15.5}, {19, 8.5}}), 2.6);
}

void chevronRight(QPainter& p)
{
    stroke(p, polyline({{8.5, 5}, {15.5, 12}, {8.5, 19}}), 2.6);
}

// Mirror image of chevronRight about x 12, with 8.5 and 15.5 swapped.
void chevronLeft(QPainter& p)
{
    stroke(p, polyline({{15.5, 5}, {8.5, 12}, {15.5, 19}}), 2.6);
}

void moonZzz(QPainter& p)
{
    fill(p, circle({10, 14}, 8));
    // The second disc bites the upper right out of the first and leaves a crescent. Both letters
    // reach into the bitten area, so they have to be drawn after it.
    clearing(p, [&] { fill(p, circle({15, 10}, 7)); });
    stroke(p, polyline({{14, 3}, {18, 3}, {14, 7.5}, {18, 7.5}}), 1.4);
    stroke(p, polyline({{19, 10}, {21.6, 10}, {19, 13}, {21.6, 13}}), 1.2);
}

void handDrawFill(QPainter& p)
{
    // Each pair holds a finger's middle and its top. The height 12 - top + 2 ends every finger at
    // y 14, inside the palm that starts at 10.5: a top of 3.6 gives a height of 10.4.
    for (const auto& [x, top] : {std::pair{7.4, 6.0}, {10.4, 3.6}, {13.4, 4.4}, {16.4, 7.2}})
        fill(p, roundedRect({x - 1.3, top, 2.6, 12 - top + 2}, 1.3));
    fill(p, roundedRect({6.1, 10.5, 11.6, 9}, 3.8));
    QPainterPath thumb;
    // Built around the origin so that the rotation turns the thumb in place. The painter has to be
    // translated before it is rotated, or the offset would be turned as well; the negative angle
    // tips the thumb to the left.
    thumb.addRoundedRect(QRectF(-1.3, -4.5, 2.6, 7), 1.3, 1.3);
    p.save();
    p.translate(5.2, 14);
    p.rotate(-40);
    fill(p, thumb);
    // Brings back the unrotated coordinates that the squiggle below is given in.
    p.restore();
    QPainterPath squiggle({3, 22});
    squiggle.cubicTo({8, 19.5}, {14, 24}, {21, 21});
    stroke(p, squiggle, 1.4);
}

} // namespace

namespace SymbolGlyphs {

void addToolGlyphs(QHash<QString, Entry>& t)
{
    t.insert(QStringLiteral("gearshape"), {nullptr, gearshape});
    t.insert(QStringLiteral("gearshape.fill"), {nullptr, gearshapeFill});
    t.insert(QStringLiteral("ellipsis.circle"), {nullptr, ellipsisCircle});
    t.insert(QStringLiteral("pencil"), {nullptr, pencil});
    t.insert(QStringLiteral("pencil.and.outline"), {nullptr, pencilAndOutline});
    t.insert(QStringLiteral("trash"), {"user-trash-symbolic", trash});
    t.insert(QStringLiteral("trash.fill"), {nullptr, trashFill});
    t.insert(QStringLiteral("wrench.and.screwdriver.fill"), {"applications-engineering-symbolic", wrenchAndScrewdriverFill});
    t.insert(QStringLiteral("sparkles"), {nullptr, sparkles});
    t.insert(QStringLiteral("arrow.clockwise"), {"view-refresh-symbolic", arrowClockwise});
    t.insert(QStringLiteral("arrow.clockwise.circle.fill"), {nullptr, arrowClockwiseCircleFill});
    t.insert(QStringLiteral("arrow.down.circle.fill"), {nullptr, arrowDownCircleFill});
    t.insert(QStringLiteral("arrow.right"), {"go-next-symbolic", arrowRight});
    t.insert(QStringLiteral("arrow.triangle.2.circlepath"), {nullptr, arrowTriangleCirclepath});
    t.insert(QStringLiteral("leaf.fill"), {nullptr, leafFill});
    t.insert(QStringLiteral("network"), {nullptr, network});
    t.insert(QStringLiteral("magnifyingglass.circle"), {nullptr, magnifyingglassCircle});
    t.insert(QStringLiteral("chevron.down"), {"pan-down-symbolic", chevronDown});
    t.insert(QStringLiteral("chevron.right"), {"pan-end-symbolic", chevronRight});
    t.insert(QStringLiteral("chevron.left"), {"pan-start-symbolic", chevronLeft});
    t.insert(QStringLiteral("moon.zzz"), {nullptr, moonZzz});
    t.insert(QStringLiteral("hand.draw.fill"), {nullptr, handDrawFill});
}

} // namespace SymbolGlyphs
