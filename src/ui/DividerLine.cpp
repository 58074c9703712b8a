#include "ui/DividerLine.h"

#include <QFrame>
#include <QPalette>

QFrame* dividerLine(Qt::Orientation orientation, int alpha, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain line is drawn in the text colour. Set in the palette rather than by a style
    // sheet: a widget's first style sheet costs the window's first picture a fraction of a
    // millisecond, and every styled widget is polished and drawn through it afterwards.
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, QColor(128, 128, 128, alpha));
    line->setPalette(palette);
    return line;
}
