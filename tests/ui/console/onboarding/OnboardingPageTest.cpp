/*
 * Tests the permission page against a fake gate whose guarded file is really a listening local
 * socket, which exists but cannot be opened as a file. grant() puts a plain file in its place, and
 * the permission service finds out at its next check. The tests follow the page from waiting to
 * granted, press its buttons, inspect the drag data and watch the main window move on to the
 * console. The service is shared by the process, so setup and teardown both reset it.
 */
#include "../sheets/SheetsFixture.h"

#include "console/onboarding/AppIconDragCard.h"
#include "console/onboarding/OnboardingPermissionView.h"
#include "console/shell/MainWindow.h"
#include "console/shell/MainWindowView.h"
#include "platform/fake/FakeFullDiskAccessGate.h"
#include "services/permission/PermissionService.h"
#include "ui/Spinner.h"
#include "ui/TintedButton.h"

#include <QFile>
#include <QLabel>
#include <QLocalServer>
#include <QMimeData>
#include <QTemporaryDir>

namespace {

// The permission page over a gate that needs the permission, as the system that has one
// would: its one protected file exists and cannot be opened until the user grants access.
class OnboardingPageTest : public SheetsFixture {
protected:
    void SetUp() override
    {
        SheetsFixture::SetUp();
        ASSERT_TRUE(home.isValid());
        guarded = home.filePath("guarded");
        // On Unix, listening on a full path leaves a socket file there. Opening a socket as a file
        // fails whatever rights the user has, so the test also works as root, where removing read
        // permission would not be enough.
        ASSERT_TRUE(socket.listen(guarded));
        // The directory entry names a path that is not created here, which leaves the guarded file
        // to decide about access.
        gate = std::make_shared<platform::FakeFullDiskAccessGate>(
            platform::ProtectedFileLocations{.files = {guarded}, .directory = home.filePath("none")});
        gate->applicationPath = home.filePath("Apps/Brindleaf Test.app");
        // Installed before the reset, so the service created afterwards meets this gate and not an
        // earlier one.
        platform::FullDiskAccessGate::install(gate);
        PermissionService::resetSharedForTesting();
    }

    void TearDown() override
    {
        // The page was built on the shared service, so it goes before that service is reset.
        page.reset();
        PermissionService::resetSharedForTesting();
        platform::FullDiskAccessGate::install(nullptr);
        SheetsFixture::TearDown();
    }

    // The user grants the permission in the system settings: the file opens now.
    void grant()
    {
        // The socket must be gone before a plain file can take its path. Nothing here tells the
        // service about the change: a test has to refresh, press Check Again or wait for a poll.
        socket.close();
        QFile::remove(guarded);
        QFile file(guarded);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("granted");
    }

    OnboardingPermissionView& open()
    {
        page = std::make_unique<OnboardingPermissionView>(PermissionService::shared(), AppSettings::shared());
        page->resize(780, 500);
        present(*page);
        return *page;
    }

    // Fetched anew on each call, because a reset in setup or teardown replaces the shared object.
    static PermissionService& permissions() { return PermissionService::shared(); }

    QTemporaryDir home;
    QString guarded;
    QLocalServer socket;
    std::shared_ptr<platform::FakeFullDiskAccessGate> gate;
    std::unique_ptr<OnboardingPermissionView> page;
};

TEST_F(OnboardingPageTest, AppearingWithoutAccessPollsOnceAndShowsTheWaitingFooter)
{
    // Polling is stopped first, so that finding it active after open() proves the page started it
    // by appearing.
    permissions().stopPolling();
    ASSERT_FALSE(permissions().hasFullDiskAccess());
    auto& p = open();
    EXPECT_TRUE(permissions().isPolling());
    EXPECT_TRUE(p.waitingSpinner()->isVisible());
    EXPECT_EQ(p.statusLabel()->text(), "Waiting for Full Disk Access permission (will continue automatically)…");
    // Coming on screen again while a loop runs starts no second one.
    p.hide();
    p.show();
    EXPECT_TRUE(permissions().isPolling());

    // Check Again while access is still missing changes nothing.
    QTest::mouseClick(p.checkAgainButton(), Qt::LeftButton);
    EXPECT_FALSE(permissions().hasFullDiskAccess());
    // Once granted, it switches the footer at once, without waiting for the next poll.
    grant();
    // The results are read straight after the click with no waiting in between, so a later poll
    // cannot be what changed them.
    QTest::mouseClick(p.checkAgainButton(), Qt::LeftButton);
    EXPECT_TRUE(permissions().hasFullDiskAccess());
    EXPECT_FALSE(permissions().isPolling());
    EXPECT_FALSE(p.waitingSpinner()->isVisible());
    EXPECT_EQ(p.statusLabel()->text(), "Full Disk Access granted! Opening Brindleaf…");
}

TEST_F(OnboardingPageTest, AppearingWithAccessStartsNoPolling)
{
    grant();
    // The refresh makes the service notice the new file before the page is opened.
    permissions().refreshFullDiskAccessStatus();
    ASSERT_TRUE(permissions().hasFullDiskAccess());
    auto& p = open();
    EXPECT_FALSE(permissions().isPolling());
    EXPECT_FALSE(p.waitingSpinner()->isVisible());
}

TEST_F(OnboardingPageTest, ButtonsReachTheGateAndThePillSwitchesAndStoresTheLanguage)
{
    setLanguage(AppLanguage::zhHant);
    auto& p = open();
    // The pill names the current language first: "中 / EN" in Chinese becomes "EN / 中" after the
    // switch.
    EXPECT_EQ(p.languagePill()->text(), "中 / EN");
    QTest::mouseClick(p.languagePill(), Qt::LeftButton);
    EXPECT_EQ(AppSettings::shared().language(), AppLanguage::english);
    EXPECT_EQ(defaults->object("bf.language"), QVariant("en"));
    EXPECT_EQ(p.languagePill()->text(), "EN / 中");
    EXPECT_EQ(p.openSettingsButton()->text(), "Open Full Disk Access Settings");

    // The page began polling when it appeared. Stopping it here means the check below can only
    // pass through the settings button.
    permissions().stopPolling();
    QTest::mouseClick(p.openSettingsButton(), Qt::LeftButton);
    EXPECT_EQ(gate->settingsPaneOpenings, 1);
    EXPECT_TRUE(permissions().isPolling()) << "opening the pane starts waiting for the answer";
    QTest::mouseClick(p.revealButton(), Qt::LeftButton);
    EXPECT_EQ(gate->applicationReveals, 1);
}

TEST_F(OnboardingPageTest, ADragCarriesExactlyTheApplicationFolderAsAFileURL)
{
    auto& p = open();
    const QUrl url = p.dragCard()->applicationURL();
    EXPECT_EQ(url, QUrl::fromLocalFile(gate->applicationPath));
    // No drag is started that would take over the data, so the test owns and frees it.
    std::unique_ptr<QMimeData> data(AppIconDragCard::makeDragData(url));
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_TRUE(data->urls().first().isLocalFile());
    EXPECT_EQ(data->urls().first().toLocalFile(), gate->applicationPath);
    EXPECT_FALSE(p.acceptDrops());
    EXPECT_FALSE(p.dragCard()->acceptDrops());
}

TEST_F(OnboardingPageTest, TheWindowShowsThePageUntilAccessArrives)
{
    MainWindow window(*monitor, AppSettings::shared());
    window.show();
    window.view()->flush();
    EXPECT_EQ(window.view()->currentPage(), ConsolePage::onboarding);
    EXPECT_TRUE(qobject_cast<OnboardingPermissionView*>(window.view()->onboardingPage()));
    grant();
    // Stands in for the next poll, so the test need not wait for one.
    permissions().refreshFullDiskAccessStatus();
    window.view()->flush();
    EXPECT_EQ(window.view()->currentPage(), ConsolePage::console);
}

} // namespace
