#include "ui/ElidedLabel.h"

#include "ui/UiStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setTextFormat(Qt::PlainText);
}

void ElidedLabel::setTextStyle(const QFont& font, UiTint tint, double opacity)
{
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
    update();
}

void ElidedLabel::setMaxLines(int lines)
{
    m_maxLines = lines;
    QSizePolicy policy = sizePolicy();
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
    if (m_maxLines == 1 || width() <= 0)
        return;
    const int needed = heightForWidth(width());
    if (minimumHeight() != needed)
        setMinimumHeight(needed);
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
        if (m_maxLines > 0 && result.lines.size() == m_maxLines - 1) {
            const QString rest = text().mid(line.textStart());
            const QString shown = metrics.elidedText(rest, Qt::ElideRight, width);
            result.elided = shown != rest;
            result.lines.append(shown);
            break;
        }
        result.lines.append(text().mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (result.lines.isEmpty())
        result.lines.append(QString());
    return result;
}

bool ElidedLabel::isElided() const
{
    return layoutFor(contentsRect().width()).elided;
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const QMargins m = contentsMargins();
    const int width = static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 1;
    return {(m_maxLines == 1 ? width : std::min(width, 420)) + m.left() + m.right(),
            static_cast<int>(std::ceil(metrics.height())) + m.top() + m.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    const QMargins m = contentsMargins();
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(QStringLiteral("…")) * 3)) + m.left() + m.right(),
            static_cast<int>(std::ceil(metrics.height())) + m.top() + m.bottom()};
}

int ElidedLabel::heightForWidth(int width) const
{
    const QFontMetricsF metrics(font());
    const QMargins m = contentsMargins();
    return static_cast<int>(std::ceil(layoutFor(width - m.left() - m.right()).lines.size() * metrics.lineSpacing())) + m.top()
        + m.bottom();
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(UiStyle::color(m_tint, palette(), m_opacity));
    const QFontMetricsF metrics(font());
    const QRect area = contentsRect();
    const Layout layout = layoutFor(area.width());
    const double total = layout.lines.size() * metrics.lineSpacing();
    double y = area.top() + (m_maxLines == 1 ? (area.height() - metrics.height()) / 2 : std::max(0.0, (area.height() - total) / 2));
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask ? alignment() & Qt::AlignHorizontal_Mask
                                                                             : Qt::AlignLeft;
    for (const QString& line : layout.lines) {
        p.drawText(QRectF(area.left(), y, area.width(), metrics.height()), horizontal | Qt::AlignVCenter, line);
        y += metrics.lineSpacing();
    }
}
