#pragma once

#include <Qt>

class QFrame;
class QWidget;

// A thin grey rule between parts of a card or a bar, drawn at the given opacity (0-255) over
// whatever is beneath it, in light and dark alike.
QFrame* dividerLine(Qt::Orientation orientation, int alpha, QWidget* parent);
