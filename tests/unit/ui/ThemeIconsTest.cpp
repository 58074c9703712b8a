#include "ui/ThemeIcons.h"

#include "support/PaintCounter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

void turnEventLoopUntil(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// An icon theme of the test's own, with one icon in it, in place of the desktop's.
class ThemeIconsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        const QDir theme(m_folder.filePath(QStringLiteral("BrindleafTest")));
        ASSERT_TRUE(theme.mkpath(QStringLiteral("16x16/devices")));
        QFile index(theme.filePath(QStringLiteral("index.theme")));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=BrindleafTest\nDirectories=16x16/devices\n\n"
                    "[16x16/devices]\nSize=16\nType=Fixed\n");
        index.close();
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(theme.filePath(QStringLiteral("16x16/devices/brindleaf-test-drive.png"))));

        m_searchPaths = QIcon::themeSearchPaths();
        m_themeName = QIcon::themeName();
        QIcon::setThemeSearchPaths({m_folder.path()});
        QIcon::setThemeName(QStringLiteral("BrindleafTest"));
        ThemeIcons::resetForTesting();
    }

    void TearDown() override
    {
        QIcon::setThemeSearchPaths(m_searchPaths);
        QIcon::setThemeName(m_themeName);
        ThemeIcons::resetForTesting();
    }

private:
    QTemporaryDir m_folder;
    QStringList m_searchPaths;
    QString m_themeName;
};

// The first picture of a window never waits for the theme's index to be read: the theme is
// asked from the next turn of the event loop on, and the windows already shown are drawn again
// then, so its icons replace the painted stand-ins.
TEST_F(ThemeIconsTest, TheThemeIsAskedFromTheNextTurnOfTheEventLoopAndShownWindowsAreDrawnAgain)
{
    PaintCounter window;
    window.resize(40, 40);
    window.show();
    turnEventLoopUntil([&] { return window.paints > 0; });
    ThemeIcons::resetForTesting();
    const int paintsBefore = window.paints;

    EXPECT_FALSE(ThemeIcons::isReady());
    EXPECT_TRUE(ThemeIcons::firstOf({QStringLiteral("brindleaf-test-drive")}).isNull());
    EXPECT_TRUE(ThemeIcons::exact(QStringLiteral("brindleaf-test-drive")).isNull());

    turnEventLoopUntil([&] { return ThemeIcons::isReady() && window.paints > paintsBefore; });
    EXPECT_TRUE(ThemeIcons::isReady());
    EXPECT_GT(window.paints, paintsBefore);
    EXPECT_FALSE(ThemeIcons::firstOf({QStringLiteral("no-such-icon"), QStringLiteral("brindleaf-test-drive")}).isNull());
    EXPECT_FALSE(ThemeIcons::exact(QStringLiteral("brindleaf-test-drive")).isNull());
    EXPECT_TRUE(ThemeIcons::exact(QStringLiteral("no-such-icon")).isNull());
    EXPECT_TRUE(ThemeIcons::exact(QString()).isNull());
}

} // namespace
