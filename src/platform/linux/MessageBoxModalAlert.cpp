/*
 * Shows a blocking message box and returns the index of the pressed button in the request's title
 * list. The first title is the default button and the last answers Escape. No value comes back
 * when the box can't be shown from this thread or no titles were given.
 */
#include "platform/ModalAlert.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

namespace platform {

namespace {

QMessageBox::Icon iconFor(AlertStyle style)
{
    switch (style) {
    case AlertStyle::informational:
        return QMessageBox::Information;
    case AlertStyle::warning:
        return QMessageBox::Warning;
    case AlertStyle::critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::Information;
}

class MessageBoxModalAlert final : public ModalAlert {
public:
    std::optional<qsizetype> runModal(const AlertRequest& request) override
    {
        // Widgets need a widget application on its own thread; anything else has nobody to ask.
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        // An empty list must stop here, since first() and last() below need at least one button.
        if (!app || QThread::currentThread() != app->thread() || request.buttonTitles.isEmpty())
            return std::nullopt;

        QMessageBox alert;
        alert.setIcon(iconFor(request.style));
        alert.setText(request.messageText);
        alert.setInformativeText(request.informativeText);
        // The application may have no window of its own in front; the alert must not hide.
        alert.setWindowFlag(Qt::WindowStaysOnTopHint);
        QList<QPushButton*> buttons;
        for (qsizetype i = 0; i < request.buttonTitles.size(); ++i)
            buttons.append(alert.addButton(request.buttonTitles[i],
                                           i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
        alert.setDefaultButton(buttons.first());
        // Closing the window counts as this button too: with three titles it gives 2, and with a
        // single title 0.
        alert.setEscapeButton(buttons.last());
        alert.exec();

        // The index follows the order of the titles, not the layout on screen, which Qt arranges
        // by role.
        const auto pressed = buttons.indexOf(qobject_cast<QPushButton*>(alert.clickedButton()));
        if (pressed < 0)
            return std::nullopt;
        return pressed;
    }
};

} // namespace

template <>
std::shared_ptr<ModalAlert> makeSystemImplementation<ModalAlert>()
{
    return std::make_shared<MessageBoxModalAlert>();
}

} // namespace platform
