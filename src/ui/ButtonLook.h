#pragma once

#include "ui/UiTint.h"

#include <QFont>

// How a button looks, as a plain value a view model can choose: the platform's prominent,
// bordered and borderless styles with a tint, the label's font, its inset and the control size.
struct ButtonLook {
    enum class Style {
        prominent,  // filled with the tint, white label
        bordered,   // faint fill and border, primary label (or the tint when `tintLabel`)
        borderless, // no chrome, label in the tint
    };
    Style style = Style::bordered;
    UiTint tint = UiTint::blue;
    bool tintLabel = false;
    double fontSize = 13;
    QFont::Weight weight = QFont::Medium;
    double insetH = 6;
    double insetV = 4;
    bool large = false; // the large control size: taller chrome
    double symbolSize = 0; // 0: follows the font size
    bool operator==(const ButtonLook&) const = default;
};

