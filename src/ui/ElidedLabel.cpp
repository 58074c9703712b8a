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
    }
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
    return layoutFor(width()).elided;
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const int width = static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 1;
    return {m_maxLines == 1 ? width : std::min(width, 420), static_cast<int>(std::ceil(metrics.height()))};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(QStringLiteral("…")) * 3)),
            static_cast<int>(std::ceil(metrics.height()))};
}

int ElidedLabel::heightForWidth(int width) const
{
    const QFontMetricsF metrics(font());
    return static_cast<int>(std::ceil(layoutFor(width).lines.size() * metrics.lineSpacing()));
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(UiStyle::color(m_tint, palette(), m_opacity));
    const QFontMetricsF metrics(font());
    const Layout layout = layoutFor(width());
    const double total = layout.lines.size() * metrics.lineSpacing();
    double y = m_maxLines == 1 ? (height() - metrics.height()) / 2 : std::max(0.0, (height() - total) / 2);
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask ? alignment() & Qt::AlignHorizontal_Mask
                                                                             : Qt::AlignLeft;
    for (const QString& line : layout.lines) {
        p.drawText(QRectF(0, y, width(), metrics.height()), horizontal | Qt::AlignVCenter, line);
        y += metrics.lineSpacing();
    }
}
