/*
 * Paints the tray icon as vector shapes, one QImage per size. icon() calls image() for each size,
 * image() scales a painter from the 32-unit grid to the pixels, and the drive goes down before the
 * badge so that the badge lies on top. The state picks the drive's position, whether there is a
 * badge, and its colour and mark.
 */
#include "menubar/tray/TrayIconPainter.h"

#include <QPainter>
#include <QPainterPath>

namespace TrayIconPainter {
namespace {

const QColor driveFill(0xE8, 0xE8, 0xEA);
const QColor outline(0x26, 0x26, 0x2A);
const QColor orange(0xFF, 0x95, 0x00);
const QColor green(0x30, 0xC1, 0x58);

// Drawn on a 32 × 32 grid and scaled to the size asked for.
void drawDrive(QPainter& p, bool leaveBadgeRoom)
{
    // With a badge the body moves up and left and narrows from 25 to 22 units. The badge circle, 8
    // units around (23.5, 22.5), then covers the lower right corner, including the activity light
    // at (20, 19.7).
    const QRectF body = leaveBadgeRoom ? QRectF(2.5, 7.5, 22, 15) : QRectF(3.5, 8.5, 25, 15);
    QPainterPath shape;
    shape.addRoundedRect(body, 3.5, 3.5);
    p.setPen(QPen(outline, 2.0));
    p.setBrush(driveFill);
    p.drawPath(shape);
    // The line between the case and its front, and the activity light.
    const qreal frontY = body.bottom() - 5.5;
    p.setPen(QPen(outline, 1.6));
    p.drawLine(QPointF(body.left() + 1.5, frontY), QPointF(body.right() - 1.5, frontY));
    p.setPen(Qt::NoPen);
    p.setBrush(outline);
    p.drawEllipse(QPointF(body.right() - 4.5, body.bottom() - 2.8), 1.4, 1.4);
}

void drawBadge(QPainter& p, TrayIconState state)
{
    const QPointF centre(23.5, 22.5);
    const qreal radius = 8.0;
    p.setPen(QPen(outline, 1.6));
    p.setBrush(state == TrayIconState::attention ? orange : green);
    p.drawEllipse(centre, radius, radius);

    QPen mark(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(mark);
    p.setBrush(Qt::NoBrush);
    if (state == TrayIconState::attention) {
        p.drawLine(QPointF(centre.x(), centre.y() - 4.2), QPointF(centre.x(), centre.y() + 0.8));
        // A point takes its shape from the pen, so the round cap makes this a dot 2.4 units wide.
        p.drawPoint(QPointF(centre.x(), centre.y() + 4.0));
    } else {
        QPainterPath tick;
        tick.moveTo(centre.x() - 3.8, centre.y() + 0.2);
        tick.lineTo(centre.x() - 1.0, centre.y() + 3.0);
        tick.lineTo(centre.x() + 4.0, centre.y() - 2.8);
        p.drawPath(tick);
    }
}

} // namespace

QImage image(TrayIconState state, int size)
{
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it must be cleared before painting.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Pen widths scale too: at size 16 the factor is 0.5 and the 2.0 outline becomes one pixel.
    // The divisor must stay floating point, as 16 / 32 in integers is 0.
    p.scale(size / 32.0, size / 32.0);
    const bool badge = state != TrayIconState::nothingMounted;
    drawDrive(p, badge);
    if (badge)
        drawBadge(p, state);
    return picture;
}

QIcon icon(TrayIconState state)
{
    QIcon result;
    for (int size : {16, 22, 24, 32, 48, 64})
        result.addPixmap(QPixmap::fromImage(image(state, size)));
    return result;
}

} // namespace TrayIconPainter
