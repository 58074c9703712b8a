#include "console/sheets/SheetDialog.h"

#include <QAbstractButton>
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
    QDialog::done(QDialog::Rejected);
}
