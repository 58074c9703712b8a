#pragma once

#include <QImage>
#include <QPainterPath>

// The soft shadow under the card: the card's shape blurred (a Gaussian of half the radius,
// made of three box blurs), as an alpha image `margin` larger than the shape on every side.
struct NotchShadow {
    static QImage render(const QPainterPath& shape, double blurRadius, qreal devicePixelRatio, int* margin);
};
