// The real `brindleaf` program on a desktop of the test's own (Xvfb, openbox, trayer): its
// console window, its tray icon, the popup from a click on the icon, the hand-over of a
// second start, and a real drive ejected from the popup.

#include "monitor/DiskMonitorService.h"
#include "integration/app/DesktopSession.h"
#include "platform/VolumePaths.h"
#include "support/LoopVolume.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSize>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString programPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/brindleaf");
}

class BrindleafAppXvfbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (auto reason = DesktopSession::unavailableReason())
            GTEST_SKIP() << reason->toStdString();
        if (!QFileInfo(programPath()).isExecutable())
            GTEST_SKIP() << "the brindleaf program is not built";
        QString error;
        session = DesktopSession::start(&error);
        ASSERT_TRUE(session) << error.toStdString();
    }

    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.terminate();
            if (!app.waitForFinished(5000)) {
                app.kill();
                app.waitForFinished(3000);
            }
        }
        session.reset();
    }

    void startApp()
    {
        app.setProcessEnvironment(session->environment());
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(programPath(), {});
        ASSERT_TRUE(app.waitForStarted(5000));
    }

    // The first viewable window of the program whose size passes `fits`.
    std::optional<QString> windowOfSize(const std::function<bool(QSize)>& fits) const
    {
        for (const QString& window : session->windowsOf(app.processId()))
            if (const auto size = session->sizeOf(window); size && fits(*size))
                return window;
        return std::nullopt;
    }
    std::optional<QString> consoleWindow() const
    {
        return windowOfSize([](QSize s) { return s.width() >= 820 && s.height() >= 540; });
    }
    std::optional<QString> popupWindow() const
    {
        return windowOfSize([](QSize s) { return s.width() == 340; });
    }
    std::optional<QString> embeddedTrayIcon() const
    {
        for (const QString& window : session->windowsOf(app.processId()))
            if (const auto size = session->sizeOf(window); size && size->width() <= 64 && size->height() <= 64
                && session->isInsideWindowOf(window, session->trayPid()))
                return window;
        return std::nullopt;
    }

    void waitForConsoleAndTray()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return consoleWindow().has_value(); }, 20000))
            << "the console window did not appear";
        ASSERT_TRUE(QTest::qWaitFor([&] { return embeddedTrayIcon().has_value(); }, 20000))
            << "the tray icon was not embedded in the tray host";
    }

    void openPopupFromTray()
    {
        const QString icon = *embeddedTrayIcon();
        ASSERT_TRUE(session->xdotool({"mousemove", "--window", icon, "6", "6", "click", "1"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return popupWindow().has_value(); }, 10000))
            << "a click on the tray icon did not open the popup";
    }

    std::unique_ptr<DesktopSession> session;
    QProcess app;
};

} // namespace

TEST_F(BrindleafAppXvfbTest, ConsoleTrayPopupAndSecondStart)
{
    startApp();
    waitForConsoleAndTray();

    openPopupFromTray();
    ASSERT_TRUE(session->xdotool({"key", "Escape"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popupWindow().has_value(); }, 5000)) << "Escape did not close the popup";

    // Closing the console leaves the program running in the tray.
    const QString console = *consoleWindow();
    ASSERT_TRUE(session->xdotool({"windowminimize", "--sync", console}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !consoleWindow().has_value(); }, 5000));
    EXPECT_EQ(app.state(), QProcess::Running);

    QProcess second;
    second.setProcessEnvironment(session->environment());
    second.start(programPath(), {});
    ASSERT_TRUE(second.waitForFinished(15000)) << "the second start did not end";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return consoleWindow().has_value(); }, 10000))
        << "the first copy did not bring its console back";
    EXPECT_EQ(app.state(), QProcess::Running);
}

TEST_F(BrindleafAppXvfbTest, ARealDriveIsEjectedFromThePopup)
{
    if (auto reason = LoopVolume::unavailableReason())
        GTEST_SKIP() << "needs real loop devices: " << reason->toStdString();
    // The popup's card is the first external drive: only when the test's drive is the only
    // one does the card belong to it.
    {
        DiskMonitorService machine;
        if (!machine.ejectableVolumes().isEmpty())
            GTEST_SKIP() << "other external volumes are mounted on this machine, so the popup's card would not be "
                            "the test's drive";
    }
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    QString error;
    auto volume = LoopVolume::create(LoopVolume::Kind::exfat, QStringLiteral("BFPOPUP"), 64, &error);
    ASSERT_TRUE(volume) << error.toStdString();
    const bool madeVolumesFolder = !QFileInfo::exists(platform::volumesFolder());
    const QString mountPoint = platform::volumesFolder() + QStringLiteral("/BFPOPUP-") + suffix;

    startApp();
    waitForConsoleAndTray();
    ASSERT_TRUE(volume->mount(mountPoint, false, &error)) << error.toStdString();

    // The monitor sees the mount; the popup then shows the drive as its card, focus starts
    // on the gear, and two Tabs reach the card's second tile, the eject.
    QTest::qWait(1500);
    openPopupFromTray();
    ASSERT_TRUE(session->xdotool({"key", "--delay", "150", "Tab", "Tab", "Return"}));
    // The eject asks first; its default button ejects.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popupWindow().has_value(); }, 5000))
        << "the popup stayed over the eject question";
    QTest::qWait(1000);
    ASSERT_TRUE(session->xdotool({"key", "Return"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return volume->currentMountPoints().isEmpty(); }, 30000))
        << "the drive is still mounted at " << volume->currentMountPoints().join(", ").toStdString();

    volume.reset();
    QDir().rmdir(mountPoint);
    if (madeVolumesFolder)
        QDir().rmdir(platform::volumesFolder());
}
