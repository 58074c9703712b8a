#include "platform/linux/MessageBoxPasswordPrompt.h"

#include "platform/linux/GuiThreadCall.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace platform {

namespace {

constexpr int kFieldWidth = 260;
constexpr int kFieldHeight = 24;

// QMessageBox has no place for an extra widget; the field goes into its grid between the
// informative text and the buttons, which move one row down.
void placeUnderInformativeText(QMessageBox& alert, QLineEdit* field)
{
    auto* grid = qobject_cast<QGridLayout*>(alert.layout());
    auto* buttons = alert.findChild<QDialogButtonBox*>();
    auto* informative = alert.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    if (!grid || !buttons || !informative) {
        if (grid)
            grid->addWidget(field, grid->rowCount(), 0, 1, grid->columnCount());
        return;
    }
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(informative), &row, &column, &rowSpan, &columnSpan);
    const int fieldColumn = column;
    grid->getItemPosition(grid->indexOf(buttons), &row, &column, &rowSpan, &columnSpan);
    grid->removeWidget(buttons);
    grid->addWidget(field, row, fieldColumn, 1, 1, Qt::AlignLeft);
    grid->addWidget(buttons, row + 1, column, rowSpan, columnSpan);
}

class MessageBoxPasswordPrompt final : public PasswordPrompt {
public:
    std::optional<QString> askForPassword(const PasswordAlertTexts& texts) override
    {
        // Widgets need a widget application; a process without one has nobody to ask.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return std::nullopt;
        return callOnGuiThread(
            [&texts]() -> std::optional<QString> {
                const auto alert = buildPasswordAlert(texts);
                return runPasswordAlert(*alert);
            },
            std::optional<QString>());
    }
};

} // namespace

std::unique_ptr<QMessageBox> buildPasswordAlert(const PasswordAlertTexts& texts)
{
    auto alert = std::make_unique<QMessageBox>();
    alert->setIcon(QMessageBox::Information);
    alert->setText(texts.messageText);
    alert->setInformativeText(texts.informativeText);
    QPushButton* ok = alert->addButton(texts.okTitle, QMessageBox::AcceptRole);
    QPushButton* cancel = alert->addButton(texts.cancelTitle, QMessageBox::RejectRole);
    ok->setObjectName(QStringLiteral("okButton"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    alert->setDefaultButton(ok);
    alert->setEscapeButton(cancel);
    // The application may have no window of its own in front; the alert must not hide.
    alert->setWindowFlag(Qt::WindowStaysOnTopHint);

    auto* field = new QLineEdit(alert.get());
    field->setObjectName(QStringLiteral("passwordField"));
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(texts.placeholder);
    field->setFixedSize(kFieldWidth, kFieldHeight);
    placeUnderInformativeText(*alert, field);
    return alert;
}

std::optional<QString> runPasswordAlert(QMessageBox& alert)
{
    auto* field = alert.findChild<QLineEdit*>(QStringLiteral("passwordField"));
    // Showing the dialog hands the focus to its default button; the field takes it back
    // once the window is up.
    QTimer::singleShot(0, field, [field] {
        field->activateWindow();
        field->setFocus(Qt::OtherFocusReason);
    });
    alert.exec();
    const auto* ok = alert.findChild<QPushButton*>(QStringLiteral("okButton"));
    if (!field || !ok || alert.clickedButton() != ok)
        return std::nullopt;
    return field->text();
}

template <>
std::shared_ptr<PasswordPrompt> makeSystemImplementation<PasswordPrompt>()
{
    return std::make_shared<MessageBoxPasswordPrompt>();
}

} // namespace platform
