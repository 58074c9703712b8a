/*
 * Draws a coloured dot and one line of text in a widget without children. setLine stores the line
 * and asks for both a new layout and a repaint; sizeHint measures the full text, and paintEvent
 * elides it to the width really given.
 */
#include "menubar/popup/PopupStatusLine.h"

#include "ui/UiStyle.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr double dotSide = 7;
constexpr double spacing = 5;
} // namespace

PopupStatusLine::PopupStatusLine(double fontSize, QWidget* parent)
    : QWidget(parent)
    , m_fontSize(fontSize)
{
    setFont(UiStyle::font(fontSize, QFont::Medium));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void PopupStatusLine::setLine(const popup::StatusLine& line)
{
    if (line == m_line)
        return;
    m_line = line;
    // The size hint depends on the text, so a repaint alone would leave the old width in the
    // layout.
    updateGeometry();
    update();
}

QSize PopupStatusLine::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounding up keeps the text whole at its hinted size: a text of 60.2 after the 12 for dot and
    // spacing asks for 73.
    return {static_cast<int>(std::ceil(dotSide + spacing + metrics.horizontalAdvance(m_line.text))),
            static_cast<int>(std::ceil(std::max(dotSide, metrics.height())))};
}

QSize PopupStatusLine::minimumSizeHint() const
{
    // Leaves 20 pixels for text after the dot and spacing, 32 in all.
    return {static_cast<int>(dotSide + spacing + 20), sizeHint().height()};
}

void PopupStatusLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double midY = height() / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(UiStyle::color(m_line.dot, palette()));
    p.drawEllipse(QRectF(0, midY - dotSide / 2, dotSide, dotSide));
    p.setPen(UiStyle::color(UiTint::secondary, palette()));
    const QRectF textBox(dotSide + spacing, 0, width() - dotSide - spacing, height());
    const QString shown = QFontMetricsF(font()).elidedText(m_line.text, Qt::ElideRight, textBox.width());
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, shown);
}
