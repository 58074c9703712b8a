#include "console/sheets/SheetDialog.h"

#include <QAbstractButton>
#include <QLayout>
#include <QShortcut>

SheetDialog::SheetDialog(QWidget* parent) : QDialog(parent)
{
    setWindowModality(Qt::WindowModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // A window shortcut runs before the focused widget sees the key, so no focused button
    // and no line edit can turn Return or Escape into something else.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &SheetDialog::pressDefault);
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &SheetDialog::reject);
}

void SheetDialog::pressDefault()
{
    QAbstractButton* button = defaultButton();
    if (button && button->isEnabled() && button->isVisible())
        button->click();
}

void SheetDialog::reject()
{
    if (!escapeAllowed())
        return;
    userDismissed();
    // The model may already have closed the sheet through closeFromModel().
    if (isVisible())
        QDialog::reject();
}

void SheetDialog::closeFromModel()
{
    // The presenter may have closed the sheet already.
    if (isVisible())
        QDialog::done(QDialog::Rejected);
}

void SheetDialog::showEvent(QShowEvent* event)
{
    // Texts measure their final size only once the sheet is polished for the screen.
    if (m_fitWidth > 0)
        fitHeightToWidth(m_fitWidth);
    QDialog::showEvent(event);
}

void SheetDialog::fitHeightToWidth(int width)
{
    m_fitWidth = width;
    QLayout* column = layout();
    if (!column)
        return;
    column->setSizeConstraint(QLayout::SetNoConstraint);
    setMinimumSize(0, 0);
    forgetMeasuredSizes();
    const int height = column->hasHeightForWidth() ? column->totalHeightForWidth(width) : column->totalSizeHint().height();
    setFixedSize(width, height);
}

void SheetDialog::forgetMeasuredSizes()
{
    // Texts that just changed have only asked for a new layout, and every level keeps the
    // sizes it measured for the old texts until that request runs: drop them all now.
    for (QWidget* child : findChildren<QWidget*>())
        child->updateGeometry();
    for (QLayout* nested : findChildren<QLayout*>())
        nested->invalidate();
    if (layout())
        layout()->invalidate();
}
