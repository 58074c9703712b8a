/*
 * Tests the shared permission service: when it polls for access, when it stops, and when it
 * announces a change. The fixture keeps the protected files in a temporary home and installs a
 * fake gate that tells the service where they are, or that the system has no such permission. A
 * test sets up the gate and the bookmarks file before it first asks for the shared service,
 * because the initial state is read from them; later changes are made on disk and found by polling
 * or by an explicit refresh.
 */
#include "services/permission/PermissionService.h"

#include "platform/fake/FakeFullDiskAccessGate.h"
#include "support/PlatformFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

class PermissionServiceTest : public PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        ASSERT_TRUE(home.isValid());
        // The second argument moves the system paths below the temporary home too, so the real
        // system directory cannot influence the probe.
        locations = platform::ProtectedFileLocations::underHome(home.path(), home.path() + QStringLiteral("/system"));
        // The parent folder has to exist before a socket or a file can be created in it.
        QDir().mkpath(QFileInfo(bookmarks()).absolutePath());
    }
    void TearDown() override
    {
        // The service outlives a single test unless it is dropped; the next test then builds a new
        // one that reads its own gate.
        PermissionService::resetSharedForTesting();
        PlatformFixture::TearDown();
    }

    void useGate(bool systemHasPermission)
    {
        // An empty optional is how the gate says that the system does not know this permission.
        gate = std::make_shared<platform::FakeFullDiskAccessGate>(
            systemHasPermission ? std::optional(locations) : std::nullopt);
        platform::FullDiskAccessGate::install(gate);
    }

    QString bookmarks() const { return locations.files.first(); }
    // Bookmarks that exist but cannot be opened: access is missing.
    void guardBookmarks() { ASSERT_TRUE(guard.listen(bookmarks())); }
    // What granting access in the system's settings looks like to the probe.
    void grantAccess()
    {
        // The socket is closed first, since it occupies the very path at which the readable file
        // is created.
        guard.close();
        QFile::remove(bookmarks());
        QFile file(bookmarks());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    void revokeAccess()
    {
        // listen fails on a path that is already taken, so the readable file must go first.
        QFile::remove(bookmarks());
        guardBookmarks();
    }

    QTemporaryDir home;
    platform::ProtectedFileLocations locations;
    QLocalServer guard;
    std::shared_ptr<platform::FakeFullDiskAccessGate> gate;
};

} // namespace

TEST_F(PermissionServiceTest, WithoutAccessPollsUntilGrantedThenStops)
{
    useGate(true);
    guardBookmarks();
    auto& service = PermissionService::shared();
    EXPECT_FALSE(service.hasFullDiskAccess());
    EXPECT_TRUE(service.isPolling());

    QSignalSpy changes(&service, &PermissionService::hasFullDiskAccessChanged);
    // qWait keeps the event loop running, so the polling can do its work during the pause.
    QTest::qWait(700); // a probe that finds nothing new publishes nothing
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(service.isPolling());

    grantAccess();
    QElapsedTimer clock;
    clock.start();
    // Three seconds are only the limit for a hanging test; the check below demands that the grant
    // is noticed within 1.5 seconds.
    ASSERT_TRUE(changes.wait(3000));
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_TRUE(service.hasFullDiskAccess());
    EXPECT_FALSE(service.isPolling());
    // Another pause after the grant shows that polling has ended: the signal count stays at one.
    QTest::qWait(700);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(service.isChecking());
}

TEST_F(PermissionServiceTest, WithAccessNothingPolls)
{
    useGate(true);
    grantAccess();
    auto& service = PermissionService::shared();
    EXPECT_TRUE(service.hasFullDiskAccess());
    EXPECT_FALSE(service.isPolling());

    // Found gone by a later explicit check: published, but nothing starts polling by itself.
    revokeAccess();
    QSignalSpy changes(&service, &PermissionService::hasFullDiskAccessChanged);
    // The refresh returns the new state directly, and the stored state and the signal agree with
    // it.
    EXPECT_FALSE(service.refreshFullDiskAccessStatus());
    EXPECT_FALSE(service.hasFullDiskAccess());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(service.isPolling());
}

TEST_F(PermissionServiceTest, StoreEditionAndSystemsWithoutThePermissionCountAsGranted)
{
    struct Case {
        const char* name;
        bool storeEdition;
        bool systemHasPermission;
    };
    for (const auto& c : {Case{"store edition", true, true}, Case{"no such permission", false, false}}) {
        // The service from the pass before has to go first, otherwise shared() would return it
        // with the old edition and gate.
        PermissionService::resetSharedForTesting();
        installPlatform(c.storeEdition ? QVariantMap{{QStringLiteral("bf.distributionTrack"), QStringLiteral("mas")}}
                                       : QVariantMap{});
        useGate(c.systemHasPermission);
        revokeAccess(); // the probe would say no

        auto& service = PermissionService::shared();
        EXPECT_TRUE(service.hasFullDiskAccess()) << c.name;
        EXPECT_FALSE(service.isPolling()) << c.name;

        QSignalSpy changes(&service, &PermissionService::hasFullDiskAccessChanged);
        EXPECT_TRUE(service.refreshFullDiskAccessStatus()) << c.name;
        // The value was true before and stays true, yet an explicit check signals again, unlike
        // the polling above. Receivers must therefore cope with a repeated value.
        EXPECT_EQ(changes.count(), 1) << c.name << ": assigned on every check";
        // With access counted as granted there is nothing to wait for, so the request to poll has
        // no effect. Opening the settings still reaches the gate but starts no polling either.
        service.startPolling();
        EXPECT_FALSE(service.isPolling()) << c.name;
        service.openFullDiskAccessSettings();
        EXPECT_FALSE(service.isPolling()) << c.name;
        EXPECT_EQ(gate->settingsPaneOpenings, 1) << c.name;
        // The guard is a member shared by both passes, and a server that is still listening cannot
        // listen again.
        guard.close();
    }
}

TEST_F(PermissionServiceTest, OnePollingTaskAtATime)
{
    useGate(true);
    guardBookmarks();
    auto& service = PermissionService::shared();
    // Nobody has called startPolling yet: creating the service without access is enough to start
    // it.
    ASSERT_TRUE(service.isPolling());

    service.startPolling();
    service.openFullDiskAccessSettings();
    EXPECT_EQ(gate->settingsPaneOpenings, 1);
    service.stopPolling(); // one stop ends it: no second task was started
    EXPECT_FALSE(service.isPolling());

    service.startPolling();
    EXPECT_TRUE(service.isPolling());
    service.stopPolling();
    // Opening the settings starts polling again after a stop, so that a grant made there is
    // noticed.
    service.openFullDiskAccessSettings();
    EXPECT_TRUE(service.isPolling());

    service.revealAppInFinder();
    EXPECT_EQ(gate->applicationReveals, 1);
}
