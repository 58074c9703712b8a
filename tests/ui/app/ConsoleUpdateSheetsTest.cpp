#include "ui/updates/SheetShotsFixture.h"

#include "app/ConsoleWindowFactory.h"
#include "console/shell/MainWindow.h"
#include "console/shell/SheetChain.h"

#include <QDialog>

#include <memory>

// The console window the application makes carries the update and issue-report sheets in its
// one sheet chain: raising a flag presents its sheet, a second waits its turn, and closing a
// sheet lowers its flag.
class ConsoleUpdateSheetsTest : public SheetShotsFixture {};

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
    settle();
    EXPECT_EQ(chain.currentName(), QStringLiteral("update"));
    EXPECT_EQ(chain.waiting(), QStringList{QStringLiteral("feedback")});

    chain.currentDialog()->reject();
    ASSERT_TRUE(waitUntil([&] { return chain.currentName() == QStringLiteral("feedback"); }));
    EXPECT_FALSE(UpdateService::shared().isShowingUpdateSheet());
    EXPECT_EQ(chain.currentDialog()->windowModality(), Qt::WindowModal);

    chain.currentDialog()->reject();
    ASSERT_TRUE(waitUntil([&] { return chain.currentName().isEmpty(); }));
    EXPECT_FALSE(FeedbackService::shared().isShowingSheet());
}
