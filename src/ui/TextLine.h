#pragma once

#include <QFont>
#include <QString>

#include <optional>

class QPainter;
class QRectF;
class QColor;

// One line of text in one font, measured with a single shaping: its advance and the height
// its fonts really take (a line in another script is drawn with a fallback font, which may
// stand taller than the font's own, as Chinese next to Latin does).
struct TextLineMetrics {
    double advance = 0;
    double height = 0;
};
TextLineMetrics measureTextLine(const QString& text, const QFont& font);

// The line as it fits in width: as it is when it fits (eliding would shape it once more to
// say so), else elided at the end.
QString fittedTextLine(const QString& text, const QFont& font, const TextLineMetrics& metrics, double width);

// A line of text kept with its measure, for widgets that draw their own text instead of
// holding a label for it. Measured again only when the text or the font changes.
class MeasuredTextLine {
public:
    void set(const QString& text, const QFont& font);
    const QString& text() const { return m_text; }
    const QFont& font() const { return m_font; }
    const TextLineMetrics& metrics() const;
    // The room a line takes in whole pixels.
    int height() const;
    // Draws the line, elided to the box's width and centred in its height.
    void paint(QPainter& painter, const QRectF& box, const QColor& color) const;

private:
    QString m_text;
    QFont m_font;
    mutable std::optional<TextLineMetrics> m_metrics;
};
