#pragma once

#include "ui/UiStyle.h"
#include "ui/UiTint.h"

#include <QFont>

class QLabel;
class QWidget;

// Text lines of the sheets: the system font at a size given in layout points, in one of
// the named colours. Wrapping lines grow to their content and are never cut off.
namespace SheetText {

struct Style {
    double size = 13;
    QFont::Weight weight = QFont::Normal;
    UiTint tint = UiTint::primary;
    bool wrap = false;
    UiStyle::Design design = UiStyle::Design::standard;
};

QLabel* label(const Style& style, QWidget* parent);
void setTint(QLabel* label, UiTint tint);
// Sets the text only when it changed, so a redraw does not reset a screen reader's place.
void setText(QLabel* label, const QString& text);

} // namespace SheetText
