#pragma once

#include "ui/UiTint.h"

#include <QColor>
#include <QFont>
#include <QPalette>

// The look shared by the console and the popup: fonts whose sizes are given in points of the
// layout (one point = one logical pixel), and the named colours in the desktop's light or
// dark shade, taken from the widget's palette.
namespace UiStyle {

enum class Design { standard, rounded, monospaced };

// The system font at `size` logical pixels (fractions kept).
QFont font(double size, QFont::Weight weight = QFont::Normal, Design design = Design::standard);

// Asks the font system once for the fallback families of each design, which every first
// use of a font family looks up (a full sort of the installed fonts). Qt keeps that answer
// for all threads, while the font engines themselves are made per thread: run beside the
// start, after the font database is read, the GUI thread finds the answers kept.
void prepareFontFallbacks();

bool isDark(const QPalette& palette);

QColor color(UiTint tint, const QPalette& palette);
QColor color(UiTint tint, const QPalette& palette, double opacity);

// The primary text colour at an opacity, for the faint fills and borders of cards.
QColor primaryAt(double opacity, const QPalette& palette);

// The fill of cards and controls (lighter than the window in the light shade, a raised grey
// in the dark one), and the window's own fill.
QColor controlBackground(const QPalette& palette);
QColor windowBackground(const QPalette& palette);

// The keyboard focus ring colour.
QColor focusRing(const QPalette& palette);

} // namespace UiStyle
