/*
 * Checks how the main window turns state into sheets: setting a member on the settings or the
 * monitor brings up the matching dialog, and clearing that member closes it. One sheet is up at a
 * time, and a further request waits in the chain under its name. Dialogs may come and go through
 * the event loop, so the tests poll current() with settle().
 */
#include "SheetsFixture.h"

#include "console/sheets/FormatVolumeWizardView.h"
#include "console/sheets/RenameVolumeSheetView.h"
#include "console/sheets/SettingsSheetView.h"
#include "console/shell/MainWindow.h"
#include "console/shell/SheetChain.h"
#include "ui/TintedButton.h"

namespace {

// The console window presents its sheets from their members and resets them when closed.
class ConsoleSheetChainTest : public SheetsFixture {
protected:
    void SetUp() override
    {
        SheetsFixture::SetUp();
        window = std::make_unique<MainWindow>(*monitor, AppSettings::shared());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        SheetsFixture::TearDown();
    }

    // Null when no sheet is up. The pointer is not owned, so fetch it again after a sheet has
    // closed.
    QDialog* current() const { return window->sheets().currentDialog(); }
    bool settle(const std::function<bool()>& condition) { return waitUntil(condition, 3000); }

    std::unique_ptr<MainWindow> window;
};

TEST_F(ConsoleSheetChainTest, EachMemberPresentsItsSheetAndClosingResetsIt)
{
    AppSettings::shared().setIsShowingSettings(true);
    ASSERT_TRUE(settle([&] { return qobject_cast<SettingsSheetView*>(current()); }));
    EXPECT_EQ(current()->windowModality(), Qt::WindowModal);

    // A rename asked for while settings are open waits for them to close.
    monitor->beginRename(demo("demo-exfat-busy"));
    // The test expects nothing to happen, so there is no condition to poll for; the fixed wait
    // gives a wrongly presented second sheet time to appear.
    QTest::qWait(50);
    EXPECT_TRUE(qobject_cast<SettingsSheetView*>(current()));
    EXPECT_EQ(window->sheets().waiting(), QStringList({"rename"}));

    QTest::keyClick(current(), Qt::Key_Escape);
    EXPECT_FALSE(AppSettings::shared().isShowingSettings());
    ASSERT_TRUE(settle([&] { return qobject_cast<RenameVolumeSheetView*>(current()); }));

    QTest::mouseClick(qobject_cast<RenameVolumeSheetView*>(current())->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(monitor->renamingVolume());
    ASSERT_TRUE(settle([&] { return current() == nullptr; }));

    monitor->beginFormatWizard(demo("demo-ntfs-t7"));
    ASSERT_TRUE(settle([&] { return qobject_cast<FormatVolumeWizardView*>(current()); }));
    // The member reset from elsewhere closes the sheet too.
    monitor->setFormattingVolume(std::nullopt);
    ASSERT_TRUE(settle([&] { return current() == nullptr; }));
}

TEST_F(ConsoleSheetChainTest, TheWindowManagersCloseOnTheConfirmationStepLeavesTheWizardOpen)
{
    monitor->beginFormatWizard(demo("demo-ntfs-t7"));
    ASSERT_TRUE(settle([&] { return qobject_cast<FormatVolumeWizardView*>(current()); }));
    // Kept to prove below that the same dialog is still up, not a new one presented in its place.
    QDialog* wizard = current();
    monitor->proceedToFormatStep2();
    wizard->close();
    QTest::qWait(50);
    EXPECT_EQ(current(), wizard);
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_TRUE(monitor->formattingVolume());
}

} // namespace
