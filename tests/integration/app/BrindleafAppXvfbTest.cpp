// The real `brindleaf` program on a desktop of the test's own (Xvfb, openbox, trayer): its

#include "support/StopProcess.h"
// console window, its tray icon, the popup from a click on the icon, the hand-over of a
// second start, and a real drive ejected from the popup.

#include "monitor/DiskMonitorService.h"
#include "core/settings/AppSettings.h"
#include "integration/app/DesktopSession.h"
#include "menubar/popup/MenuBarPopupViewModel.h"
#include "platform/MountedVolumeList.h"
#include "platform/VolumePaths.h"
#include "support/LoopVolume.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSize>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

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
        stopProcess(app, 5000);
        session.reset();
    }

    void startApp()
    {
        // The program's log is kept (and passed on): it says which volume each popup action
        // was for, so the test can check that it acts on its own drive only.
        QProcessEnvironment environment = session->environment();
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("brindleaf.menubar.popup.info=true"));
        environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{category}: %{message}"));
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        QObject::connect(&app, &QProcess::readyReadStandardError, [this] {
            const QByteArray chunk = app.readAllStandardError();
            std::cerr << chunk.constData();
            appLog += chunk;
        });
        app.start(programPath(), {});
        ASSERT_TRUE(app.waitForStarted(5000));
    }

    // Whether the program logged the popup action `verb` for volume `id`.
    bool logged(const char* verb, const QString& id) const
    {
        return appLog.contains(QByteArray("brindleaf.menubar.popup: ") + verb + " \"" + id.toUtf8() + '"');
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
    QByteArray appLog;
};

// How many Tabs from the popup's gear reach the control that acts on `volumeID`: its compact
// row, or the eject tile when it is the card. Tab follows the order on screen, and hidden or
// disabled controls take no Tab.
std::optional<int> tabsFromGearTo(const popup::ViewModel& vm, const QString& volumeID)
{
    int tabs = 0;
    for (const popup::ListItem& item : vm.list) {
        if (const auto* card = std::get_if<popup::Card>(&item)) {
            const int alert = card->alert && card->alert->enabled ? 1 : 0;
            if (card->volumeID == volumeID)
                return card->tilesEnabled && card->tiles.size() == 2 ? std::optional(tabs + alert + 2) : std::nullopt;
            tabs += alert + (card->tilesEnabled ? static_cast<int>(card->tiles.size()) : 0);
        } else if (const auto* row = std::get_if<popup::CompactRow>(&item)) {
            ++tabs;
            if (row->volumeID == volumeID)
                return tabs;
        }
    }
    return std::nullopt;
}

// The popup as the program builds it at this moment, from a monitor of the test's own.
popup::ViewModel popupAsShown(const DiskMonitorService& monitor, const std::optional<QString>& selected)
{
    const AppSettings& settings = AppSettings::shared();
    return popup::buildViewModel({.externalVolumes = monitor.externalVolumes(),
                                  .networkVolumes = monitor.networkVolumes(),
                                  .popupSelectedVolumeID = selected,
                                  .language = AppLanguage::english,
                                  .autoMountNTFSReadWrite = settings.autoMountNTFSReadWrite(),
                                  .autoCleanGhostOnEject = settings.autoCleanGhostOnEject(),
                                  .sleepGuardEnabled = settings.sleepGuardEnabled()});
}

QStringList tabKeys(int count)
{
    QStringList keys{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")};
    for (int i = 0; i < count; ++i)
        keys << QStringLiteral("Tab");
    keys << QStringLiteral("Return");
    return keys;
}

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
    // Other drives of the machine may be mounted too: the test finds its own drive in the
    // popup by its mount point, and checks in the program's log that each action it takes is
    // for that drive before it confirms anything.
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    QString error;
    auto volume = LoopVolume::create(LoopVolume::Kind::exfat, QStringLiteral("BFPOPUP"), 64, &error);
    ASSERT_TRUE(volume) << error.toStdString();
    const bool madeVolumesFolder = !QFileInfo::exists(platform::volumesFolder());
    const QString mountPoint = platform::volumesFolder() + QStringLiteral("/BFPOPUP-") + suffix;
    const auto cleanUp = qScopeGuard([&] {
        volume.reset();
        QDir().rmdir(mountPoint);
        if (madeVolumesFolder)
            QDir().rmdir(platform::volumesFolder());
    });

    startApp();
    waitForConsoleAndTray();
    ASSERT_TRUE(volume->mount(mountPoint, false, &error)) << error.toStdString();

    // The test's mirror of the program's list sees what the program sees, every drive of the
    // machine, so the popup's rows are counted alike; it only reads the list and acts on none.
    platform::MountedVolumeList::install(platform::makeSystemImplementation<platform::MountedVolumeList>());
    DiskMonitorService machine;
    QString ownID;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            machine.refreshPhysicalVolumes();
            for (const DiskVolume& v : machine.externalVolumes())
                if (v.mountPoint == mountPoint)
                    ownID = v.id();
            return !ownID.isEmpty();
        },
        10000))
        << "the test's drive is not listed at " << mountPoint.toStdString();
    // The program's monitor sees the mount too.
    QTest::qWait(1500);

    // Unless it already is the card, select the drive through its compact row: the card is
    // the selected drive, else the first one.
    const popup::ViewModel before = popupAsShown(machine, std::nullopt);
    const auto* firstCard = before.list.isEmpty() ? nullptr : std::get_if<popup::Card>(&before.list.first());
    const bool isCard = firstCard && firstCard->volumeID == ownID;
    if (!isCard) {
        const auto tabs = tabsFromGearTo(before, ownID);
        ASSERT_TRUE(tabs) << "the test's drive has no row in the popup";
        openPopupFromTray();
        ASSERT_TRUE(session->xdotool(tabKeys(*tabs), 10000 + *tabs * 100));
        ASSERT_TRUE(QTest::qWaitFor([&] { return logged("select", ownID); }, 5000))
            << "the popup's selection did not reach the test's drive; nothing was ejected";
        ASSERT_TRUE(session->xdotool({"key", "Escape"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !popupWindow().has_value(); }, 5000));
        QTest::qWait(400);
    }

    // The drive is the card now; focus starts on the gear, and Tabs reach its eject tile.
    const auto tabs = tabsFromGearTo(popupAsShown(machine, ownID), ownID);
    ASSERT_TRUE(tabs) << "the test's drive is not the popup's card";
    openPopupFromTray();
    ASSERT_TRUE(session->xdotool(tabKeys(*tabs), 10000 + *tabs * 100));
    // The eject asks first, and the popup hides before the question.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popupWindow().has_value(); }, 5000))
        << "the popup stayed over the eject question";
    const bool ownEject = QTest::qWaitFor([&] { return logged("eject", ownID); }, 5000);
    if (!ownEject) {
        // The question is about some other drive: decline it.
        session->xdotool({"key", "Escape"});
        FAIL() << "the eject asked for was not the test's drive; it was declined";
    }
    QTest::qWait(1000);
    ASSERT_TRUE(session->xdotool({"key", "Return"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return volume->currentMountPoints().isEmpty(); }, 30000))
        << "the drive is still mounted at " << volume->currentMountPoints().join(", ").toStdString();
}
