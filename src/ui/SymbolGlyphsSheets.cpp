#include "ui/SymbolGlyphs.h"
#include "ui/SymbolPaths.h"

// Glyphs only the console's sheets and permission page use.

namespace SymbolGlyphs {

namespace {

using namespace SymbolPaths;

// A globe: the outline, the equator, two parallels and the meridian ellipse.
void globe(QPainter& p)
{
    stroke(p, circle({12, 12}, 9), 1.8);
    QPainterPath meridian;
    meridian.addEllipse(QPointF(12, 12), 4.2, 9);
    stroke(p, meridian, 1.6);
    stroke(p, line({3, 12}, {21, 12}), 1.6);
    stroke(p, line({5, 7.5}, {19, 7.5}), 1.4);
    stroke(p, line({5, 16.5}, {19, 16.5}), 1.4);
}

} // namespace

void addSheetGlyphs(QHash<QString, Entry>& t)
{
    t.insert(QStringLiteral("globe"), {nullptr, globe});
}

} // namespace SymbolGlyphs
