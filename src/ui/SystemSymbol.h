#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

// The small monochrome symbols of the surfaces, named as the system symbols of the volume
// model, the panels and the console are ("eject.fill", "externaldrive.fill", ...). Each name stands for a
// freedesktop icon-theme name; where the current icon theme has exactly that symbolic icon
// it is used, recoloured, and otherwise a glyph of our own is painted, so every name always
// draws something recognisable.
namespace SystemSymbol {

// The icon-theme name for a symbol name; empty when the theme has no symbolic icon of the
// same shape (then our own glyph is always drawn).
QString themeIconName(const QString& systemName);

// Whether a glyph of our own exists for the name (unknown names draw a dashed square
// with a question mark, never a dot).
bool hasPaintedGlyph(const QString& systemName);

// The symbol filling the square of side `logicalSize`, in `color`. Cached.
QPixmap pixmap(const QString& systemName, int logicalSize, const QColor& color, qreal devicePixelRatio = 1);

// Draws the symbol centred in `box` (its shorter side is the symbol's size).
void paint(QPainter& painter, const QString& systemName, const QRectF& box, const QColor& color);

} // namespace SystemSymbol
