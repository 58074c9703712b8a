/*
 * Breaks a text into at most the allowed number of lines, shortens the last one with an ellipsis
 * and paints the result. Measuring and painting both go through linesForWidth, so the height a
 * layout reserves for a width matches the lines drawn at that width. Nothing is cached; the lines
 * are worked out again for each call.
 */
#include "menubar/notch/NotchTextLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

NotchTextLabel::NotchTextLabel(QString text, QFont font, QColor color, int maxLines, QWidget* parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_color(std::move(color))
    , m_maxLines(std::max(1, maxLines))
{
    setFont(font);
    // Only a label of several lines lets its height depend on its width; a single line keeps a
    // fixed height.
    QSizePolicy policy(QSizePolicy::Preferred, m_maxLines > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(m_maxLines > 1);
    setSizePolicy(policy);
    // Clicks pass through to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QStringList NotchTextLabel::linesForWidth(int width) const
{
    const QFontMetricsF metrics(font());
    if (m_maxLines == 1 || width <= 0)
        return {metrics.elidedText(m_text, Qt::ElideRight, std::max(width, 0))};

    QTextLayout layout(m_text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With a limit of 3, this holds once two lines are stored and the third is being laid out.
        if (lines.size() + 1 == m_maxLines) {
            // The last allowed line takes the rest of the text, cut to fit.
            const QString rest = m_text.mid(line.textStart()).simplified();
            lines.append(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(m_text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    // At least one entry goes back, so heightForWidth does not count a negative number of gaps.
    if (lines.isEmpty())
        lines.append(QString());
    return lines;
}

QStringList NotchTextLabel::visibleLines() const
{
    return linesForWidth(width());
}

QSize NotchTextLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // This is the whole text on one line, also for labels that may wrap. Rounding up keeps a
    // fraction of a pixel from causing an ellipsis.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text))), static_cast<int>(std::ceil(metrics.height()))};
}

QSize NotchTextLabel::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

bool NotchTextLabel::hasHeightForWidth() const
{
    return m_maxLines > 1;
}

int NotchTextLabel::heightForWidth(int width) const
{
    const QFontMetricsF metrics(font());
    const auto lines = linesForWidth(width).size();
    // The first line takes the font height and each further one the line spacing: with 15 and 16,
    // three lines need 15 + 2 * 16 = 47.
    return static_cast<int>(std::ceil(metrics.height() + (lines - 1) * metrics.lineSpacing()));
}

void NotchTextLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_color);
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    // drawText places the baseline, so the first line starts one ascent below the top edge.
    qreal y = metrics.ascent();
    for (const QString& line : visibleLines()) {
        painter.drawText(QPointF(0, y), line);
        y += metrics.lineSpacing();
    }
}
