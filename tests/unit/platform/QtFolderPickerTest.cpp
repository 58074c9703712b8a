/*
 * Opens the real folder dialog and answers it from a timer, once by confirming and once by
 * cancelling. Choosing a folder blocks until the dialog closes, so the timer's callback runs
 * inside that call, copies what the dialog shows into local variables and then closes it. The
 * expectations are checked after the call has returned.
 */
#include "platform/FolderPicker.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

// The system's folder dialog, driven while it runs: it must carry the grant's texts, start
// at the volume, offer folders only and no way to make new ones.
TEST(QtFolderPickerTest, ShowsTheTextsAtTheVolumeAndReturnsTheConfirmedFolder)
{
    QTemporaryDir volume;
    ASSERT_TRUE(volume.isValid());
    platform::FolderPicker::install(nullptr);
    const platform::FolderPickerRequest request{.startFolder = volume.path(),
                                                .title = QStringLiteral("Grant One-Time Access to \"T7\""),
                                                .message = QStringLiteral("Why we ask"),
                                                .prompt = QStringLiteral("Allow Access")};

    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        QString title, directory, acceptLabel;
        // Each flag starts at the opposite of what is expected, so a callback that never met the
        // dialog makes the test fail.
        bool foldersOnly = false, canMakeFolders = true, showsMessage = false;
        QTimer poll;
        // Connected before the blocking call, because nothing after that call runs while the
        // dialog is open. Ticks that come before the dialog is the active modal widget do nothing,
        // and the timer tries again.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before the dialog is read and closed, so it is answered once.
            poll.stop();
            title = dialog->windowTitle();
            directory = dialog->directory().absolutePath();
            acceptLabel = dialog->labelText(QFileDialog::Accept);
            foldersOnly = dialog->fileMode() == QFileDialog::Directory && dialog->testOption(QFileDialog::ShowDirsOnly);
            auto* newFolder = dialog->findChild<QToolButton*>(QStringLiteral("newFolderButton"));
            // A button that is absent, hidden or disabled counts equally as no way to make
            // folders.
            canMakeFolders = newFolder && newFolder->isVisible() && newFolder->isEnabled();
            for (auto* label : dialog->findChildren<QLabel*>())
                showsMessage = showsMessage || (label->text() == request.message && label->isVisible());
            // accept() is protected in QFileDialog but public and virtual in QDialog, so the cast
            // makes it callable while the file dialog's override still runs.
            if (confirm)
                static_cast<QDialog*>(dialog)->accept(); // the file dialog's own accept, as its button does
            else
                dialog->reject();
        });
        poll.start(10);

        const auto chosen = platform::FolderPicker::shared()->chooseFolder(request);

        EXPECT_EQ(title, request.title);
        EXPECT_EQ(directory, QDir(volume.path()).absolutePath());
        EXPECT_EQ(acceptLabel, request.prompt);
        EXPECT_TRUE(foldersOnly);
        EXPECT_FALSE(canMakeFolders);
        EXPECT_TRUE(showsMessage);
        // Confirming without selecting anything gives the start folder itself; cancelling gives no
        // value, not an empty path.
        EXPECT_EQ(chosen, confirm ? std::optional(QDir(volume.path()).absolutePath()) : std::nullopt);
    }
}
