/*
 * Gathers the glyph groups into one lookup table and paints the placeholder for unknown names.
 */
#include "ui/SymbolGlyphs.h"
#include "ui/SymbolPaths.h"

namespace SymbolGlyphs {

const QHash<QString, Entry>& table()
{
    // Filled once, on the first call. QHash::insert replaces an existing key, so a name used in
    // two groups would keep the later group's entry.
    static const QHash<QString, Entry> glyphs = [] {
        QHash<QString, Entry> t;
        addDriveGlyphs(t);
        addStatusGlyphs(t);
        addToolGlyphs(t);
        addSheetGlyphs(t);
        return t;
    }();
    return glyphs;
}

void unknown(QPainter& p)
{
    using namespace SymbolPaths;
    p.save();
    QPen dashed(Qt::white, 1.6, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin);
    // Dash lengths count in pen widths: 3.2 units drawn, 2.56 left open.
    dashed.setDashPattern({2, 1.6});
    p.strokePath(roundedRect({3, 3, 18, 18}, 3.5), dashed);
    p.restore();
    QPainterPath hook({9.2, 9.6});
    hook.cubicTo({9.2, 6.2}, {14.8, 6.2}, {14.8, 9.6});
    hook.cubicTo({14.8, 11.8}, {12, 11.8}, {12, 14.2});
    stroke(p, hook, 1.8);
    fill(p, circle({12, 17.2}, 1.2));
}

} // namespace SymbolGlyphs
