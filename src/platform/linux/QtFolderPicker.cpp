#include "platform/FolderPicker.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

namespace platform {

namespace {

class QtFolderPicker final : public FolderPicker {
public:
    std::optional<QString> chooseFolder(const FolderPickerRequest& request) override
    {
        // Without a widget application there is nobody to ask.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return std::nullopt;

        // Qt's own dialog, so the explanation can stand inside it and creating folders
        // can be switched off, which the desktop portals do not offer.
        QFileDialog dialog(nullptr, request.title, request.startFolder);
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        dialog.setOption(QFileDialog::ReadOnly, true);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setLabelText(QFileDialog::Accept, request.prompt);
        dialog.setWindowModality(Qt::ApplicationModal);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()); grid && !request.message.isEmpty()) {
            auto* message = new QLabel(request.message, &dialog);
            message->setWordWrap(true);
            grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
        }

        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty() || chosen.first().isEmpty())
            return std::nullopt;
        return chosen.first();
    }
};

} // namespace

template <>
std::shared_ptr<FolderPicker> makeSystemImplementation<FolderPicker>()
{
    return std::make_shared<QtFolderPicker>();
}

} // namespace platform
