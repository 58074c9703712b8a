/*
 * Measures, elides and draws single lines of text. A MeasuredTextLine drops its stored measure
 * when the text or font changes and takes a new one at the next request for metrics, height or
 * painting, so several changes in a row cost one measurement.
 */
#include "ui/TextLine.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

TextLineMetrics measureTextLine(const QString& text, const QFont& font)
{
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // A width far beyond that of real labels keeps the text from wrapping, so the first line holds
    // it all.
    line.setLineWidth(1e6);
    const double advance = line.horizontalAdvance();
    const double height = std::max(metrics.height(), text.isEmpty() ? 0.0 : line.ascent() + line.descent());
    layout.endLayout();
    return {.advance = advance, .height = height};
}

QString fittedTextLine(const QString& text, const QFont& font, const TextLineMetrics& metrics, double width)
{
    if (metrics.advance <= width)
        return text;
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
}

void MeasuredTextLine::set(const QString& text, const QFont& font)
{
    if (text == m_text && font == m_font)
        return;
    m_text = text;
    m_font = font;
    m_metrics.reset();
}

const TextLineMetrics& MeasuredTextLine::metrics() const
{
    if (!m_metrics)
        m_metrics = measureTextLine(m_text, m_font);
    return *m_metrics;
}

int MeasuredTextLine::height() const
{
    return static_cast<int>(std::ceil(metrics().height));
}

void MeasuredTextLine::paint(QPainter& painter, const QRectF& box, const QColor& color) const
{
    const QString shown = fittedTextLine(m_text, m_font, metrics(), box.width());
    // Eliding may cut off the characters that needed a taller fallback font, so a shortened line
    // is measured anew for centring.
    const double lineHeight = shown == m_text ? metrics().height : measureTextLine(shown, m_font).height;
    painter.setFont(m_font);
    painter.setPen(color);
    painter.drawText(QRectF(box.left(), box.top() + (box.height() - lineHeight) / 2, box.width(), lineHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, shown);
}
