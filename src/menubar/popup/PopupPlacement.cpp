/*
 * Computes the popup's height and rectangle from plain geometry, keeping gap free along the edges
 * of the available area.
 */
#include "menubar/popup/PopupPlacement.h"

#include <algorithm>

namespace PopupPlacement {

int height(int contentHeight, const QRect& available)
{
    // With 800 available, a content of 1000 gives 792; the result stays at least 1 even when the
    // area is smaller than both gaps.
    return std::max(1, std::min(contentHeight, available.height() - 2 * gap));
}

QRect frame(const QRect& iconGeometry, const QPoint& pointer, const QSize& size, const QRect& available)
{
    const QRect anchor = iconGeometry.isValid() && !iconGeometry.isEmpty() ? iconGeometry : QRect(pointer, QSize(1, 1));
    int x = anchor.left() + anchor.width() / 2 - size.width() / 2;
    // Below the anchor when it sits in the upper half of the screen, above it otherwise.
    const bool below = anchor.center().y() < available.center().y();
    // bottom() and right() of a QRect name the last pixel inside it, hence the + 1 here and in the
    // limits below.
    int y = below ? anchor.bottom() + 1 + gap : anchor.top() - gap - size.height();

    const int minX = available.left() + gap;
    const int maxX = available.right() + 1 - gap - size.width();
    const int minY = available.top() + gap;
    const int maxY = available.bottom() + 1 - gap - size.height();
    // The outer max wins when the size does not fit, so the left and top edges stay in view.
    x = std::max(minX, std::min(x, maxX));
    y = std::max(minY, std::min(y, maxY));
    return QRect(QPoint(x, y), size);
}

} // namespace PopupPlacement
