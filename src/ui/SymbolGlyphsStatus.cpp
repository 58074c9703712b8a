/*
 * Paints marks, badges, locks and shields and registers them by name in the shared table. Badges
 * fill a solid body and then draw a cross, tick or sign inside clearing(), which has to follow the
 * fill. Crosses and ticks come from shared helpers, so a change to those helpers shows in several
 * badges at once.
 */
#include "ui/SymbolGlyphs.h"
#include "ui/SymbolPaths.h"

#include <QtMath>

// Marks, badges, locks and shields.
using namespace SymbolPaths;

namespace {

void xmark(QPainter& p)
{
    // The cross spans 4.5 to 19.5 on both axes, larger than in the badges because no body
    // surrounds it.
    crossStrokes(p, 7.5, 3.6);
}

void checkmarkCircleFill(QPainter& p)
{
    fill(p, circle({12, 12}, 10.5));
    clearing(p, [&] { stroke(p, checkmark(), 2.4); });
}

void xmarkCircleFill(QPainter& p)
{
    fill(p, circle({12, 12}, 10.5));
    clearing(p, [&] { crossStrokes(p, 4, 2.4); });
}

void xmarkOctagonFill(QPainter& p)
{
    QPainterPath octagon;
    for (int i = 0; i < 8; ++i) {
        // The 22.5 degree offset puts corners on both sides of the axes, which gives the octagon a
        // flat top and flat sides. The first corner is at about (21.8, 16.1).
        const qreal rad = qDegreesToRadians(22.5 + 45.0 * i);
        const QPointF point(12 + 10.6 * qCos(rad), 12 + 10.6 * qSin(rad));
        // The first corner has to be a moveTo: lineTo on an empty path would draw an edge from (0,
        // 0).
        i == 0 ? octagon.moveTo(point) : octagon.lineTo(point);
    }
    octagon.closeSubpath();
    fillRounded(p, octagon, 1.4);
    clearing(p, [&] { crossStrokes(p, 4, 2.4); });
}

void xmarkAppFill(QPainter& p)
{
    fill(p, roundedRect({2.5, 2.5, 19, 19}, 5));
    clearing(p, [&] { crossStrokes(p, 4, 2.4); });
}

void checkmarkSquareFill(QPainter& p)
{
    fill(p, roundedRect({3, 3, 18, 18}, 4));
    clearing(p, [&] { stroke(p, checkmark(), 2.4); });
}

void checkmarkSealFill(QPainter& p)
{
    // Twelve points with radii as close as 11 and 9.2 give a scalloped rim instead of a spiky
    // star.
    QPainterPath seal = star({12, 12}, 11, 9.2, 12);
    fillRounded(p, seal, 1.6);
    clearing(p, [&] { stroke(p, checkmark(0.9), 2.3); });
}

void exclamationTriangleFill(QPainter& p)
{
    fillRounded(p, polyline({{12, 3.2}, {21.8, 20.3}, {2.2, 20.3}}, true), 2.6);
    clearing(p, [&] {
        stroke(p, line({12, 9}, {12, 13.8}), 2.4);
        fill(p, circle({12, 17.2}, 1.4));
    });
}

void infoCircleFill(QPainter& p)
{
    fill(p, circle({12, 12}, 10.5));
    clearing(p, [&] {
        fill(p, circle({12, 7.4}, 1.5));
        stroke(p, line({12, 11}, {12, 17}), 2.4);
    });
}

void largecircleFillCircle(QPainter& p)
{
    // The ring's inner edge is at 9.8 - 0.9 = 8.9, which leaves a gap of 3.3 around the disc.
    stroke(p, circle({12, 12}, 9.8), 1.8);
    fill(p, circle({12, 12}, 5.6));
}

// Open path: up the left leg, over a half circle and down the right leg. The arc's box is a square
// as wide as the shackle, and the negative sweep takes it from the left side over the top; a
// positive one would pass underneath. For lockFill the radius is 4.4, so the legs end and the arc
// begins at y 7.2. Here bottom has to lie below top + radius for the legs to point down.
QPainterPath lockShackle(qreal left, qreal right, qreal top, qreal bottom)
{
    const qreal radius = (right - left) / 2;
    QPainterPath path({left, bottom});
    path.lineTo(left, top + radius);
    path.arcTo(QRectF(left, top, right - left, right - left), 180, -180);
    path.lineTo(right, bottom);
    return path;
}

void lockFill(QPainter& p)
{
    // The legs reach y 11, past the body's top edge at 10.4, so no gap shows where they meet.
    stroke(p, lockShackle(7.6, 16.4, 2.8, 11), 2.2);
    fill(p, roundedRect({4.6, 10.4, 14.8, 11.2}, 2.4));
}

void exclamationLockFill(QPainter& p)
{
    // The closed lock is painted in full first, because the exclamation mark is then cut out of
    // its body.
    lockFill(p);
    clearing(p, [&] {
        stroke(p, line({12, 13}, {12, 16.4}), 2.1);
        fill(p, circle({12, 19}, 1.15));
    });
}

void lockOpenFill(QPainter& p)
{
    QPainterPath shackle({13.6, 11});
    shackle.lineTo(13.6, 7);
    shackle.arcTo(QRectF(13.6, 3.4, 7.2, 7.2), 180, -180);
    // The right leg stops at y 9, above the body's top at 11, and this is what makes the lock look
    // open. The left leg does reach the body.
    shackle.lineTo(20.8, 9);
    stroke(p, shackle, 2.2);
    fill(p, roundedRect({3.4, 11, 13.2, 10.5}, 2.2));
    clearing(p, [&] {
        fill(p, circle({10, 15.2}, 1.5));
        p.fillRect(QRectF(9.4, 15.2, 1.2, 3.2), Qt::black);
    });
}

void lockOpenDisplay(QPainter& p)
{
    stroke(p, roundedRect({2.5, 3, 19, 13.5}, 2), 1.7);
    stroke(p, line({9, 20.5}, {15, 20.5}), 1.7);
    stroke(p, line({12, 16.5}, {12, 20.5}), 1.7);
    QPainterPath shackle({13.2, 9.6});
    shackle.lineTo(13.2, 7.6);
    // The arc begins at y 7.2 and arcTo joins it to the leg with a straight line. There is no
    // right leg, so the shackle hangs open; its left end at 9.6 is covered by the body, which
    // starts at 9.2.
    shackle.arcTo(QRectF(13.2, 5.2, 4, 4), 180, -180);
    stroke(p, shackle, 1.3);
    fill(p, roundedRect({7.4, 9.2, 7, 4.8}, 1));
}

void checkmarkShieldFill(QPainter& p)
{
    fill(p, shield({3.5, 2, 17, 20.5}));
    clearing(p, [&] { stroke(p, checkmark(0.85), 2.2); });
}

void boltShieldFill(QPainter& p)
{
    fill(p, shield({3.5, 2, 17, 20.5}));
    // The bolt is one closed outline of six corners, kept inside the shield so that the cut does
    // not break its edge.
    clearing(p, [&] { fill(p, polyline({{13.2, 5.6}, {8, 12.8}, {11.6, 12.8}, {10.6, 18.4}, {16, 10.8}, {12.4, 10.8}}, true)); });
}

} // namespace

namespace SymbolGlyphs {

void addStatusGlyphs(QHash<QString, Entry>& t)
{
    t.insert(QStringLiteral("xmark"), {"window-close-symbolic", xmark});
    t.insert(QStringLiteral("checkmark.circle.fill"), {"emblem-ok-symbolic", checkmarkCircleFill});
    t.insert(QStringLiteral("xmark.circle.fill"), {nullptr, xmarkCircleFill});
    t.insert(QStringLiteral("xmark.octagon.fill"), {nullptr, xmarkOctagonFill});
    t.insert(QStringLiteral("xmark.app.fill"), {nullptr, xmarkAppFill});
    t.insert(QStringLiteral("checkmark.square.fill"), {nullptr, checkmarkSquareFill});
    t.insert(QStringLiteral("checkmark.seal.fill"), {nullptr, checkmarkSealFill});
    t.insert(QStringLiteral("exclamationmark.triangle.fill"), {"dialog-warning-symbolic", exclamationTriangleFill});
    t.insert(QStringLiteral("info.circle.fill"), {nullptr, infoCircleFill});
    t.insert(QStringLiteral("largecircle.fill.circle"), {nullptr, largecircleFillCircle});
    t.insert(QStringLiteral("lock.fill"), {"changes-prevent-symbolic", lockFill});
    t.insert(QStringLiteral("exclamationmark.lock.fill"), {nullptr, exclamationLockFill});
    t.insert(QStringLiteral("lock.open.fill"), {"changes-allow-symbolic", lockOpenFill});
    t.insert(QStringLiteral("lock.open.display"), {nullptr, lockOpenDisplay});
    t.insert(QStringLiteral("checkmark.shield.fill"), {nullptr, checkmarkShieldFill});
    t.insert(QStringLiteral("bolt.shield.fill"), {nullptr, boltShieldFill});
}

} // namespace SymbolGlyphs
