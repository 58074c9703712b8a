#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// The desktop's icon theme, asked only once the program's first window has its first picture.
// Qt reads the theme's whole index on the first lookup (about 10 ms for hicolor's, more for big
// themes), which would otherwise hold up the first picture of the console. Until then the
// painted glyphs stand in; then every shown window is drawn again with the theme's icons.
namespace ThemeIcons {

// Whether the theme may be asked now. The first call that gets false schedules readiness.
bool isReady();

// The theme's icon for name, only an exact match; null while not ready or when the theme has none.
QIcon exact(const QString& name);

// The first of names the theme has; null while not ready or when it has none of them.
QIcon firstOf(const QStringList& names);

// Back to the state of a program's start: not ready until the first picture (or, once that is
// drawn, the next turn of the event loop).
void resetForTesting();

} // namespace ThemeIcons
