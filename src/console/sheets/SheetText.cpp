/*
 * Creates the sheets' labels from a Style and updates their colour and text in place.
 */
#include "console/sheets/SheetText.h"

#include <QLabel>

namespace SheetText {

QLabel* label(const Style& style, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(UiStyle::font(style.size, style.weight, style.design));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(style.wrap);
    if (style.wrap)
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setTint(label, style.tint);
    return label;
}

void setTint(QLabel* label, UiTint tint)
{
    QPalette palette = label->palette();
    // The tint is resolved against the parent's palette, since the label's own may already carry
    // an earlier tint; a label without a parent falls back to its own.
    palette.setColor(QPalette::WindowText, UiStyle::color(tint, label->parentWidget() ? label->parentWidget()->palette() : palette));
    label->setPalette(palette);
}

void setText(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

} // namespace SheetText
