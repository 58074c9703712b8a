/*
 * Measures, wraps, elides and paints a label's text itself, using QLabel only to hold the text,
 * font and alignment. Size hints read textMetrics(), while painting, isElided() and
 * heightForWidth() read the lines from cachedLayoutFor(). Both caches are filled on demand from
 * const methods. The lines depend on the metrics' text and font, so they are dropped whenever the
 * metrics are measured anew.
 */
#include "ui/ElidedLabel.h"

#include "ui/TextLine.h"
#include "ui/UiStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

// Text that lays out as one line and has no alternative lengths (the "\x9c" separator), so
// a single layout's line measures it the way the font metrics would.
bool isPlainLine(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029 || u == 0x9c)
            return false;
    }
    return true;
}

} // namespace

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setTextFormat(Qt::PlainText);
}

void ElidedLabel::setTextStyle(const QFont& font, UiTint tint, double opacity)
{
    // A changed font reaches changeEvent(), which drops both caches. The tint needs a repaint
    // only, as colour does not affect any measurement.
    setFont(font);
    setTint(tint, opacity);
    updateGeometry();
}

void ElidedLabel::setTint(UiTint tint, double opacity)
{
    if (tint == m_tint && opacity == m_opacity)
        return;
    m_tint = tint;
    m_opacity = opacity;
    update();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_elide = mode;
    // Only the lines depend on the elide mode; the metrics stay valid.
    m_layout.reset();
    update();
}

void ElidedLabel::setMaxLines(int lines)
{
    m_maxLines = lines;
    m_layout.reset();
    QSizePolicy policy = sizePolicy();
    // Kept in step with hasHeightForWidth(): 1 turns the flag off, 0 or 3 turns it on.
    policy.setHeightForWidth(lines != 1);
    setSizePolicy(policy);
    updateGeometry();
}

void ElidedLabel::setTextIfChanged(const QString& value)
{
    if (value != text()) {
        setText(value);
        updateGeometry();
        fitHeight();
    }
}

void ElidedLabel::fitHeight()
{
    // A single line gets its height from sizeHint(), and without a width there is nothing to wrap
    // to.
    if (m_maxLines == 1 || width() <= 0)
        return;
    const int needed = heightForWidth(width());
    // This runs from resizeEvent(), and a new minimum height can cause another resize. At the same
    // width the needed height is the same, so the comparison ends the cycle.
    if (minimumHeight() != needed)
        setMinimumHeight(needed);
}

void ElidedLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_metrics.reset();
        m_layout.reset();
    }
    QLabel::changeEvent(event);
}

bool ElidedLabel::event(QEvent* event)
{
    // A screen of another resolution changes the metrics of the same font.
    if (event->type() == QEvent::ScreenChangeInternal) {
        // The font still compares equal after a screen change, so textMetrics() would not notice;
        // both caches have to be dropped here.
        m_metrics.reset();
        m_layout.reset();
    }
    return QLabel::event(event);
}

const ElidedLabel::TextMetrics& ElidedLabel::textMetrics() const
{
    if (m_metrics && m_metrics->text == text() && m_metrics->font == font())
        return *m_metrics;
    // The kept lines belong to the old text or font. cachedLayoutFor() relies on this reset when
    // it calls textMetrics() first.
    m_layout.reset();
    const QFontMetricsF metrics(font());
    const QString value = text();
    double advance = 0;
    double height = 0;
    if (isPlainLine(value)) {
        // One shaping gives both the advance and the height the line's fonts take; shaping
        // is most of what a label costs while a window is first laid out.
        const TextLineMetrics line = measureTextLine(value, font());
        advance = line.advance;
        height = line.height;
    } else {
        advance = metrics.horizontalAdvance(value);
        // The kept metrics, if any, fail the comparison in lineHeight() at this point, so the
        // height is measured afresh.
        height = lineHeight(value);
    }
    m_metrics = TextMetrics{.text = value,
                            .font = font(),
                            .advance = advance,
                            .lineHeight = height,
                            .ellipsisAdvance = metrics.horizontalAdvance(QStringLiteral("…"))};
    return *m_metrics;
}

const ElidedLabel::Layout& ElidedLabel::cachedLayoutFor(double width) const
{
    textMetrics(); // drops the kept lines if the text or the font changed
    if (!m_layout || m_layout->first != width)
        m_layout.emplace(width, layoutFor(width));
    // The reference points into the cache: it holds only until a call with another width, or a
    // reset, replaces the lines.
    return m_layout->second;
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fitHeight();
}

ElidedLabel::Layout ElidedLabel::layoutFor(double width) const
{
    Layout result;
    const QFontMetricsF metrics(font());
    if (m_maxLines == 1) {
        // A line that fits is shown as it is, which is what eliding would answer after
        // shaping it once more.
        if (isPlainLine(text()) && textMetrics().advance <= width) {
            result.lines = {text()};
            return result;
        }
        const QString shown = metrics.elidedText(text(), m_elide, width);
        result.lines = {shown};
        result.elided = shown != text();
        return result;
    }
    QTextLayout layout(text(), font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last permitted line takes all the remaining text, not just its own share. With a
        // limit of 3, this happens once two lines are stored; with 0 it never does, and wrapping
        // runs to the end.
        if (m_maxLines > 0 && result.lines.size() == m_maxLines - 1) {
            const QString rest = text().mid(line.textStart());
            const QString shown = metrics.elidedText(rest, Qt::ElideRight, width);
            result.elided = shown != rest;
            result.lines.append(shown);
            break;
        }
        // Trimming removes the space at which the line broke, which would otherwise shift centred
        // or right-aligned text.
        result.lines.append(text().mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    // paintEvent() takes the first line without checking, so the list must never be empty.
    if (result.lines.isEmpty())
        result.lines.append(QString());
    return result;
}

double ElidedLabel::lineHeight(const QString& line) const
{
    // The kept height belongs to the whole text, so it serves only a line equal to it; a wrapped
    // piece is measured below.
    if (m_metrics && line == m_metrics->text && m_metrics->text == text() && m_metrics->font == font())
        return m_metrics->lineHeight;
    // A line in another script is drawn with a fallback font, which may stand taller than the
    // label's own (Chinese next to Latin does): the line gets the room its fonts really take,
    // so nothing under the baseline, such as an underscore, is cut off.
    const QFontMetricsF metrics(font());
    double height = metrics.height();
    if (!line.isEmpty()) {
        QTextLayout layout(line, font());
        layout.beginLayout();
        QTextLine textLine = layout.createLine();
        if (textLine.isValid()) {
            // A width this large keeps the line from wrapping, so one layout line covers all its
            // fonts.
            textLine.setLineWidth(1e6);
            height = std::max(height, textLine.ascent() + textLine.descent());
        }
        layout.endLayout();
    }
    return height;
}

double ElidedLabel::linesHeight(const QStringList& lines) const
{
    const QFontMetricsF metrics(font());
    double total = 0;
    // Leading is added after the last line too, as paintEvent() steps: three lines of 15 with a
    // leading of 1 give 48.
    for (const QString& line : lines)
        total += lineHeight(line) + metrics.leading();
    return total;
}

bool ElidedLabel::isElided() const
{
    return cachedLayoutFor(contentsRect().width()).elided;
}

QSize ElidedLabel::sizeHint() const
{
    const TextMetrics& metrics = textMetrics();
    const QMargins m = contentsMargins();
    // Rounding up and one spare pixel keep the text from being elided at its own hint: an advance
    // of 80.2 gives 82.
    const int width = static_cast<int>(std::ceil(metrics.advance)) + 1;
    // A wrapping label asks for at most 420 before margins and grows in height instead. The height
    // given here is for one line; heightForWidth() and fitHeight() account for the others.
    return {(m_maxLines == 1 ? width : std::min(width, 420)) + m.left() + m.right(),
            static_cast<int>(std::ceil(metrics.lineHeight)) + m.top() + m.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const TextMetrics& metrics = textMetrics();
    const QMargins m = contentsMargins();
    // Room for three ellipses is enough, so a layout may shrink the label far below its text.
    return {static_cast<int>(std::ceil(metrics.ellipsisAdvance * 3)) + m.left() + m.right(),
            static_cast<int>(std::ceil(metrics.lineHeight)) + m.top() + m.bottom()};
}

int ElidedLabel::heightForWidth(int width) const
{
    // The side margins come off before wrapping, which gives the same width as contentsRect() in
    // paintEvent(), so both can use the same cached lines.
    const QMargins m = contentsMargins();
    return static_cast<int>(std::ceil(linesHeight(cachedLayoutFor(width - m.left() - m.right()).lines))) + m.top()
        + m.bottom();
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(UiStyle::color(m_tint, palette(), m_opacity));
    const QFontMetricsF metrics(font());
    const QRect area = contentsRect();
    const Layout& layout = cachedLayoutFor(area.width());
    const double total = linesHeight(layout.lines);
    // A single line is centred: 16 high in an area of 20, it starts 2 down. A wrapped block taller
    // than the area starts at the top, so its first lines stay visible.
    double y = area.top()
        + (m_maxLines == 1 ? (area.height() - lineHeight(layout.lines.first())) / 2 : std::max(0.0, (area.height() - total) / 2));
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask ? alignment() & Qt::AlignHorizontal_Mask
                                                                             : Qt::AlignLeft;
    for (const QString& line : layout.lines) {
        const double height = lineHeight(line);
        p.drawText(QRectF(area.left(), y, area.width(), height), horizontal | Qt::AlignVCenter, line);
        y += height + metrics.leading();
    }
}
