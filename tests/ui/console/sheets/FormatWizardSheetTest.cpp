/*
 * Drives the format wizard through its own buttons and keys and checks the monitor's state after
 * each action. open() has the monitor begin a format and then builds the sheet over it;
 * toConfirmation() moves on to step 2, where the erase is confirmed. The tests settle what may
 * close the sheet on each step, that Return starts nothing, that a running format cannot be
 * doubled or dismissed, and that choices, name and failure text agree with the monitor.
 */
#include "SheetsFixture.h"

#include "console/sheets/FormatChoiceButton.h"
#include "console/sheets/FormatVolumeWizardView.h"
#include "ui/Spinner.h"
#include "ui/TintedButton.h"

#include <QLabel>
#include <QLineEdit>

namespace {

class FormatWizardSheetTest : public SheetsFixture {
protected:
    // The monitor must have begun the format before the sheet is built, since the sheet shows its
    // state. A second call destroys the previous sheet, so references from earlier calls must not
    // be used again.
    FormatVolumeWizardView& open(const QString& id = QStringLiteral("demo-exfat-busy"))
    {
        monitor->beginFormatWizard(demo(id));
        EXPECT_TRUE(monitor->formattingVolume());
        wizard = std::make_unique<FormatVolumeWizardView>(*monitor, AppSettings::shared());
        present(*wizard);
        return *wizard;
    }

    // Step 2 with the acknowledgement ticked, through the sheet's own controls.
    void toConfirmation(bool tick)
    {
        QTest::mouseClick(wizard->nextButton(), Qt::LeftButton);
        // A failed ASSERT leaves this helper but not the test that called it, which carries on
        // with its next line.
        ASSERT_EQ(monitor->formatWizardStep(), 2);
        if (tick)
            QTest::mouseClick(wizard->acknowledgementButton(), Qt::LeftButton);
        // Without the tick this also proves that the box starts out clear.
        ASSERT_EQ(monitor->hasCheckedEraseConfirmation(), tick);
    }

    // Null if the sheet offers no such format. The callers dereference the result unchecked, so
    // ask only for formats it has.
    FormatChoiceButton* choice(FileSystemFormat format) const
    {
        for (auto* button : wizard->choiceButtons())
            if (button->format() == format)
                return button;
        return nullptr;
    }

    std::unique_ptr<FormatVolumeWizardView> wizard;
};

TEST_F(FormatWizardSheetTest, EscapeAndTheWindowCloseCancelOnlyOnTheFirstStep)
{
    auto& w = open();
    pressKey(w, Qt::Key_Escape);
    EXPECT_FALSE(monitor->formattingVolume()) << "Escape acts as Cancel on step 1";
    EXPECT_FALSE(w.isVisible());

    auto& again = open();
    toConfirmation(false);
    pressKey(again, Qt::Key_Escape);
    EXPECT_TRUE(monitor->formattingVolume()) << "step 2 binds nothing to Escape";
    again.close(); // the window manager's close button
    // Lets any deferred hiding run first, so the sheet is not found visible merely because it was
    // asked too early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(again.isVisible());
    EXPECT_TRUE(monitor->formattingVolume());

    // The sheet's own close button still closes an idle step 2.
    ASSERT_TRUE(again.closeButton()->isEnabled());
    QTest::mouseClick(again.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(monitor->formattingVolume());
    EXPECT_FALSE(again.isVisible());
}

TEST_F(FormatWizardSheetTest, ReturnPressesNoButtonOnEitherStep)
{
    auto& w = open();
    // A focused push button in a QDialog can take Return as a click, so focus goes to the buttons
    // and the field in turn. Return and the keypad's Enter are separate key codes and are both
    // tried.
    for (QWidget* focused : {static_cast<QWidget*>(w.nextButton()), static_cast<QWidget*>(w.cancelButton()),
                             static_cast<QWidget*>(w.nameField())}) {
        focused->setFocus();
        pressKey(w, Qt::Key_Return);
        pressKey(w, Qt::Key_Enter);
        EXPECT_EQ(monitor->formatWizardStep(), 1) << focused->metaObject()->className();
        EXPECT_TRUE(monitor->formattingVolume());
    }
    // Ticked, so that the final button is enabled; otherwise Return would do nothing simply
    // because the button is disabled.
    toConfirmation(true);
    w.finalButton()->setFocus();
    pressKey(w, Qt::Key_Return);
    EXPECT_FALSE(monitor->isFormattingInProgress()) << "the erase starts only by a deliberate press";
}

TEST_F(FormatWizardSheetTest, WhileAFormatRunsNothingClosesTheSheetAndNoSecondFormatStarts)
{
    auto& w = open();
    toConfirmation(true);
    int starts = 0;
    // The signal reports the end of a run as well as its start, so only changes to true are
    // counted: one full run gives true, then false, and leaves starts at 1.
    QObject::connect(monitor.get(), &DiskMonitorService::isFormattingInProgressChanged, [&] {
        if (monitor->isFormattingInProgress())
            ++starts;
    });

    QTest::mouseClick(w.finalButton(), Qt::LeftButton);
    ASSERT_TRUE(monitor->isFormattingInProgress());
    EXPECT_FALSE(w.finalButton()->isEnabled());
    EXPECT_FALSE(w.backButton()->isEnabled());
    EXPECT_FALSE(w.closeButton()->isEnabled());
    EXPECT_TRUE(w.spinner()->isVisible());

    // A press that got through before the button greyed out, Escape and the window close.
    Q_EMIT w.finalButton()->clicked();
    QTest::mouseClick(w.finalButton(), Qt::LeftButton);
    pressKey(w, Qt::Key_Escape);
    w.close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(starts, 1);
    // Ticking the box meanwhile neither stops the format nor enables the button.
    QTest::mouseClick(w.acknowledgementButton(), Qt::LeftButton);
    EXPECT_TRUE(monitor->isFormattingInProgress());
    EXPECT_FALSE(w.finalButton()->isEnabled());

    ASSERT_TRUE(waitUntil([&] { return !monitor->formattingVolume(); }, 5000));
    EXPECT_FALSE(w.isVisible()) << "a successful format closes the sheet";
    // Counted again after the run has ended, in case a refused press had been kept and started
    // later.
    EXPECT_EQ(starts, 1);
}

TEST_F(FormatWizardSheetTest, AFailureStaysOnTheConfirmationStepAndIsShownInTheSheet)
{
    auto& w = open();
    toConfirmation(true);
    EXPECT_FALSE(w.failureLabel()->isVisible());
    // Set on the monitor directly, with no format run, to test just the link from the message to
    // the label.
    monitor->setFormatFailureMessage(QStringLiteral("Could not format \"SanDisk\" as FAT32"));
    EXPECT_TRUE(w.failureLabel()->isVisible());
    EXPECT_EQ(w.failureLabel()->text(), "Could not format \"SanDisk\" as FAT32");
    EXPECT_TRUE(w.finalButton()->isEnabled()) << "the acknowledgement is still ticked, so the user may try again";

    QTest::mouseClick(w.backButton(), Qt::LeftButton);
    EXPECT_EQ(monitor->formatWizardStep(), 1);
    EXPECT_FALSE(monitor->formatFailureMessage());
}

TEST_F(FormatWizardSheetTest, APFSIsShownButCannotBeChosenWhileTheOtherFormatsCan)
{
    auto& w = open();
    // The row exists before the advanced options are opened and is merely hidden, which is why
    // choice() can find it here.
    EXPECT_FALSE(choice(FileSystemFormat::apfs)->isVisible());
    QTest::mouseClick(w.disclosureButton(), Qt::LeftButton);
    ASSERT_TRUE(monitor->showAdvancedFormatOptions());
    FormatChoiceButton* apfs = choice(FileSystemFormat::apfs);
    ASSERT_TRUE(apfs->isVisible());
    EXPECT_FALSE(apfs->isEnabled());
    QLabel* reason = apfs->reasonLabel();
    ASSERT_TRUE(reason);
    // Qt disables the children of a disabled widget, so the label can be enabled only if it is not
    // a child of the greyed-out button.
    EXPECT_TRUE(reason->isEnabled()) << "the reason stays readable beside the greyed-out row";
    EXPECT_TRUE(reason->isVisible());
    EXPECT_TRUE(reason->text().contains("APFS"));
    QTest::mouseClick(apfs, Qt::LeftButton);
    // exFAT was selected from the start, so the click on APFS has changed nothing.
    EXPECT_EQ(monitor->selectedFormatType(), FileSystemFormat::exfat);

    // exFAT comes last because it is the current selection: clicking it first would change nothing
    // and prove nothing.
    for (FileSystemFormat format : {FileSystemFormat::fat32, FileSystemFormat::ntfs, FileSystemFormat::exfat}) {
        QTest::mouseClick(choice(format), Qt::LeftButton);
        EXPECT_EQ(monitor->selectedFormatType(), format);
        EXPECT_TRUE(choice(format)->isChecked());
    }
}

TEST_F(FormatWizardSheetTest, TheNameFieldIsBoundBothWays)
{
    auto& w = open();
    EXPECT_EQ(w.nameField()->text(), "SanDisk Extreme Pro SD");
    // With the preset name selected, typing replaces it instead of adding to it.
    w.nameField()->selectAll();
    QTest::keyClicks(w.nameField(), "CARD");
    EXPECT_EQ(monitor->formatNewVolumeName(), "CARD");
    monitor->setFormatNewVolumeName("From model");
    EXPECT_EQ(w.nameField()->text(), "From model");
}

} // namespace
