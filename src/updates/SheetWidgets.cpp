/*
 * Builds and styles the labels, dividers and buttons of the sheets and fits a sheet's height to
 * its layout. Colours derive from the palette's text colour with reduced opacity, except in the
 * filled button, whose colours are fixed. Fonts and symbols come from SheetSymbols.
 */
#include "updates/SheetWidgets.h"

#include "updates/SheetSymbols.h"

#include <QFrame>
#include <QLayout>
#include <QPalette>

#include <cmath>

namespace sheetWidgets {

QColor secondaryColor(const QWidget* widget)
{
    QColor color = widget->palette().color(QPalette::WindowText);
    color.setAlphaF(0.6);
    return color;
}

QLabel* plainLabel(QWidget* parent, qreal points, int weight, bool secondary, bool wraps)
{
    auto* label = new QLabel(parent);
    // QLabel's default guesses the format and would render text that looks like HTML.
    label->setTextFormat(Qt::PlainText);
    label->setFont(sheetFont(parent, points, weight));
    label->setWordWrap(wraps);
    if (secondary) {
        // The label's own palette is changed in one role only, so its other colours stay as they
        // were.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, secondaryColor(parent));
        label->setPalette(palette);
    }
    return label;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    QPalette palette = line->palette();
    // A plain HLine is drawn in the WindowText colour, so that role carries the faint tint.
    QColor color = parent->palette().color(QPalette::WindowText);
    color.setAlphaF(0.15);
    palette.setColor(QPalette::WindowText, color);
    line->setPalette(palette);
    return line;
}

QLabel* symbolLabel(QWidget* parent, const QString& name, qreal size, const QColor& color)
{
    auto* label = new QLabel(parent);
    label->setPixmap(sheetSymbol(name, size, color));
    // The pixmap may hold more pixels than its logical size; the label takes the logical size,
    // rounded up so a fractional one is not clipped.
    label->setFixedSize(static_cast<int>(std::ceil(size)), static_cast<int>(std::ceil(size)));
    return label;
}

void styleButton(QPushButton* button, ButtonStyle style, qreal points, int weight)
{
    // In a dialog, buttons are auto-default at first, and Enter could press one unasked.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFont(sheetFont(button, points, weight));
    button->setCursor(Qt::PointingHandCursor);
    switch (style) {
    case ButtonStyle::bordered:
        button->setStyleSheet(QStringLiteral(
            "QPushButton { padding: 4px 14px; border: 1px solid rgba(128,128,128,0.45); border-radius: 6px;"
            " background: palette(button); }"
            "QPushButton:pressed { background: palette(mid); }"
            "QPushButton:disabled { color: rgba(128,128,128,0.8); }"));
        break;
    case ButtonStyle::prominent:
        button->setStyleSheet(QStringLiteral(
            "QPushButton { padding: 4px 14px; border: none; border-radius: 6px; background: #0a7cff; color: white; }"
            "QPushButton:pressed { background: #0862c8; }"
            "QPushButton:disabled { background: rgba(10,124,255,0.45); color: rgba(255,255,255,0.8); }"));
        break;
    case ButtonStyle::plain: {
        QColor secondary = secondaryColor(button);
        button->setFlat(true);
        // HexArgb keeps the 0.6 opacity, which the plain #rrggbb form would lose.
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 2px 0; color: %1; background: transparent; }")
                                  .arg(secondary.name(QColor::HexArgb)));
        break;
    }
    }
}

// The sheet must already have a layout, as it is used without a test.
void fitSheetHeight(QWidget* sheet, int width)
{
    QLayout* layout = sheet->layout();
    // Drops cached sizes first, so changed texts or fonts are measured anew.
    layout->invalidate();
    layout->activate();
    // Wrapped labels make the height depend on the width; without any, the size hint serves. The
    // layout's minimum is the lower bound in both cases.
    const int height = std::max(layout->hasHeightForWidth() ? layout->heightForWidth(width) : layout->sizeHint().height(),
                                layout->minimumSize().height());
    sheet->setFixedHeight(height);
}

} // namespace sheetWidgets
