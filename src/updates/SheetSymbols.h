#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

class QWidget;

// The few symbols the update and issue-report sheets draw, painted here so they look the
// same on every desktop theme: "xmark.circle.fill", "checkmark.circle.fill",
// "arrow.down.circle.fill", "exclamationmark.triangle.fill", "arrow.triangle.2.circlepath"
// and "app.icon" (the application's icon when the desktop has none for it).
QPixmap sheetSymbol(const QString& name, qreal size, const QColor& color, qreal devicePixelRatio = 2.0);

// A font of `points` as the sheets measure them (one point is one logical pixel).
class QFont;
QFont sheetFont(const QWidget* widget, qreal points, int weight = 400, bool monospaced = false);
