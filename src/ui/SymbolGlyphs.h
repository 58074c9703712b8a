#pragma once

#include <QHash>
#include <QString>

class QPainter;

// The painted glyph and the freedesktop icon-theme name of every symbol name a surface uses.
namespace SymbolGlyphs {

using Draw = void (*)(QPainter&);

struct Entry {
    const char* themeName; // an exact "-symbolic" theme name, or nullptr for painted only
    Draw draw;
};

const QHash<QString, Entry>& table();

// What a name without a glyph draws: a dashed square with a question mark, so a missing
// glyph is noticed instead of passing as a dot.
void unknown(QPainter& p);

// Glyph groups, one file each.
void addDriveGlyphs(QHash<QString, Entry>& table);
void addStatusGlyphs(QHash<QString, Entry>& table);
void addToolGlyphs(QHash<QString, Entry>& table);
void addSheetGlyphs(QHash<QString, Entry>& table);

} // namespace SymbolGlyphs
