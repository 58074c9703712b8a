#pragma once

#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QString>

class QFrame;
class QWidget;

// Small pieces both sheets are built from.
namespace sheetWidgets {

// The secondary text colour of the palette.
QColor secondaryColor(const QWidget* widget);
// A label that never interprets its text (outside texts are shown as they are).
QLabel* plainLabel(QWidget* parent, qreal points, int weight = 400, bool secondary = false, bool wraps = false);
QFrame* divider(QWidget* parent);
// A symbol of the given size drawn into a label.
QLabel* symbolLabel(QWidget* parent, const QString& name, qreal size, const QColor& color);
// Button styles: bordered, prominent (filled with the accent blue), plain (borderless).
enum class ButtonStyle { bordered, prominent, plain };
void styleButton(QPushButton* button, ButtonStyle style, qreal points = 13, int weight = 400);
// Gives the sheet, at its fixed width, the height its content needs. Call it again once the
// sheet is shown: only then are fallback fonts (Chinese) measured with their real height.
void fitSheetHeight(QWidget* sheet, int width);

} // namespace sheetWidgets
