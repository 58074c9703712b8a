#pragma once

#include "menubar/notch/NotchPillModel.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPalette>
#include <QRectF>

// The look of the notch card: its fonts (sizes in logical pixels), the named system colours
// in the desktop's light or dark shade, and the foreground levels of its texts.
namespace NotchStyle {

// The system font at `pixelSize` logical pixels (fractions kept). `rounded` asks for a
// rounded face where one is installed.
QFont font(double pixelSize, QFont::Weight weight = QFont::Normal, bool rounded = false);

bool isDark(const QPalette& palette);

QColor tint(HUDTint tint, const QPalette& palette);

enum class Foreground { primary, secondary, tertiary };
QColor foreground(Foreground level, const QPalette& palette);

// The primary label colour at a given opacity, for the faint fills of tiles, tracks and
// pills.
QColor primaryAt(double opacity, const QPalette& palette);

// The card's fill: the window colour, nearly opaque where the desktop blends windows.
QColor cardFill(const QPalette& palette, bool translucent);
QColor windowBackground(const QPalette& palette);

// The card's outline: corners of 6 at the top and 22 at the bottom.
QPainterPath cardShape(const QRectF& rect);

inline constexpr int cardWidth = 400;

} // namespace NotchStyle
