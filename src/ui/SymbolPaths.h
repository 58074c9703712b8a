#pragma once

#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <initializer_list>

// Drawing helpers for the painted symbol glyphs. Glyphs are drawn in white on a 24 × 24
// grid; cut-outs clear what is below them; the finished mask is coloured as a whole.
namespace SymbolPaths {

inline constexpr qreal grid = 24;

inline void fill(QPainter& p, const QPainterPath& path)
{
    p.fillPath(path, Qt::white);
}

inline void stroke(QPainter& p, const QPainterPath& path, qreal width)
{
    p.strokePath(path, QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

inline void fillRounded(QPainter& p, const QPainterPath& path, qreal cornerWidth)
{
    fill(p, path);
    stroke(p, path, cornerWidth);
}

template <typename Draw>
void clearing(QPainter& p, Draw draw)
{
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    draw();
    p.restore();
}

inline QPainterPath line(QPointF from, QPointF to)
{
    QPainterPath path(from);
    path.lineTo(to);
    return path;
}

inline QPainterPath polyline(std::initializer_list<QPointF> points, bool closed = false)
{
    QPainterPath path(*points.begin());
    for (auto it = points.begin() + 1; it != points.end(); ++it)
        path.lineTo(*it);
    if (closed)
        path.closeSubpath();
    return path;
}

inline QPainterPath circle(QPointF centre, qreal radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

inline QPainterPath roundedRect(QRectF rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// An open arc of a circle, angles in degrees counter-clockwise from three o'clock.
inline QPainterPath arc(QPointF centre, qreal radius, qreal startDegrees, qreal sweepDegrees)
{
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path;
    path.arcMoveTo(box, startDegrees);
    path.arcTo(box, startDegrees, sweepDegrees);
    return path;
}

// A gear outline with `teeth` flat-topped teeth.
QPainterPath gear(QPointF centre, qreal outer, qreal inner, int teeth);
// A star with `points` points alternating between the two radii.
QPainterPath star(QPointF centre, qreal outer, qreal inner, int points, qreal rotationDegrees = 0);
// A four-pointed sparkle whose sides curve inwards.
QPainterPath sparkle(QPointF centre, qreal radius);
// A shield filling the box.
QPainterPath shield(QRectF box);
// The check mark and the cross used inside filled badges, centred on (12, 12).
QPainterPath checkmark(qreal scale = 1);
void crossStrokes(QPainter& p, qreal half, qreal width);

} // namespace SymbolPaths
