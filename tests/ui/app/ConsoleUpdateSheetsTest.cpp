/*
 * Drives the update and feedback flags of the shared services and watches how the console window's
 * sheet chain answers. One test goes round the full circle: a flag raised in a service opens a
 * dialog, and rejecting the dialog puts the flag down again. The other calls the installed support
 * functions directly. Those are global, so the fixture puts the earlier set back after each test.
 */
#include "ui/updates/SheetShotsFixture.h"

#include "app/ConsoleWindowFactory.h"
#include "console/shell/MainWindow.h"
#include "console/sheets/SupportServices.h"
#include "console/shell/SheetChain.h"

#include <QDialog>

#include <memory>

// The console window the application makes carries the update and issue-report sheets in its
// one sheet chain: raising a flag presents its sheet, a second waits its turn, and closing a
// sheet lowers its flag.
class ConsoleUpdateSheetsTest : public SheetShotsFixture {
protected:
    void TearDown() override
    {
        SupportServices::install(m_savedSupport);
        SheetShotsFixture::TearDown();
    }

private:
    // Copied while the fixture is constructed, before a test body can make a window.
    SupportServices m_savedSupport = SupportServices::current();
};

TEST_F(ConsoleUpdateSheetsTest, BothSheetsOpenOneAfterTheOtherAndCloseTheirFlags)
{
    std::unique_ptr<QMainWindow> made(makeConsoleWindow(monitor.get()));
    auto* window = qobject_cast<MainWindow*>(made.get());
    ASSERT_NE(window, nullptr);
    window->show();
    SheetChain& chain = window->sheets();

    UpdateService::shared().setIsShowingUpdateSheet(true);
    ASSERT_TRUE(waitUntil([&] { return chain.currentName() == QStringLiteral("update"); }));
    FeedbackService::shared().setIsShowingSheet(true);
    // The current name should stay the same here, so there is no change to wait for; settling
    // gives a wrongly opened second sheet time to show.
    settle();
    EXPECT_EQ(chain.currentName(), QStringLiteral("update"));
    EXPECT_EQ(chain.waiting(), QStringList{QStringLiteral("feedback")});

    chain.currentDialog()->reject();
    ASSERT_TRUE(waitUntil([&] { return chain.currentName() == QStringLiteral("feedback"); }));
    // Checked once the next sheet is up, when the first flag must already be down.
    EXPECT_FALSE(UpdateService::shared().isShowingUpdateSheet());
    EXPECT_EQ(chain.currentDialog()->windowModality(), Qt::WindowModal);

    chain.currentDialog()->reject();
    ASSERT_TRUE(waitUntil([&] { return chain.currentName().isEmpty(); }));
    EXPECT_FALSE(FeedbackService::shared().isShowingSheet());
}

TEST_F(ConsoleUpdateSheetsTest, TheSettingsSupportTabReachesTheRealServices)
{
    std::unique_ptr<QMainWindow> made(makeConsoleWindow(monitor.get()));
    const SupportServices& support = SupportServices::current();
    EXPECT_EQ(support.currentVersion(), QStringLiteral("1.4.2")) << "the version of the application folder";
    EXPECT_EQ(support.isSupportedDistribution(), UpdateService::shared().isSupportedDistribution());
    support.openFeedbackSheet(*monitor);
    EXPECT_TRUE(FeedbackService::shared().isShowingSheet());
}
