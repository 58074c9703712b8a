#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the popup stands: under the tray icon (above it when the panel is at the bottom of
// the screen), centred on it; where the host gives no icon geometry, at the pointer. Always
// inside the screen's free area, and never taller than it: past that the list scrolls.
namespace PopupPlacement {

inline constexpr int gap = 4;

// The popup's height for a content of `contentHeight`, limited to the free screen area.
int height(int contentHeight, const QRect& available);

// The popup's frame for `size` (already limited by height()).
QRect frame(const QRect& iconGeometry, const QPoint& pointer, const QSize& size, const QRect& available);

} // namespace PopupPlacement
