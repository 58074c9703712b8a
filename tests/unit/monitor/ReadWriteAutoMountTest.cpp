/*
 * Checks what the monitor does when the system announces a mount: a trusted read-only NTFS drive
 * is mounted read/write at once, and other listed external drives only get a card. The fixture
 * sets up every condition for the automatic mount, and the tests take conditions away or disturb
 * the mount while it runs. An event goes in through handleVolumeDidMount, and its effect is read
 * from the count of root scripts, the monitor's volume list and the cards recorded in hudContents.
 * Settings and volumes are set before the monitor starts.
 */
#include "ReadWriteNtfsFixture.h"

#include "platform/VolumePaths.h"

using Volumes = NotchHUDContent::VolumesMounted;

namespace {

// A trusted NTFS drive the system has just mounted read-only, with automatic read/write on,
// Full Disk Access granted and the panel announcing cross-platform drives.
class ReadWriteAutoMountTest : public ReadWriteNtfsFixture {
protected:
    // The base set-up comes first because it installs the fakes; the three settings then complete
    // the conditions for an automatic mount.
    void SetUp() override
    {
        ReadWriteNtfsFixture::SetUp();
        AppSettings::shared().setTrustedAutoMountVolumeKeys({kKey});
        AppSettings::shared().setAutoMountNTFSReadWrite(true);
        AppSettings::shared().setNotchMountPromptMode(NotchMountPromptMode::crossPlatformAndNetwork);
    }

    // Runs one mount event to its end and lets queued toasts appear, so the checks after it see
    // the final state.
    void didMount(DiskMonitorService& m, const QString& path) { finish(m.handleVolumeDidMount(QUrl::fromLocalFile(path))); }

    // Counts the commands run through the administrator runner, told apart by the program path.
    // The switch to read-only goes through the disk utility and adds nothing here.
    qsizetype rootCommands() const
    {
        const auto requests = runner->requests();
        return std::count_if(requests.begin(), requests.end(),
                             [this](const platform::ProcessRequest& r) { return r.program == tools->sudo; });
    }

    bool busyMarkWasSet = false;
};

} // namespace

TEST_F(ReadWriteAutoMountTest, ATrustedReadOnlyNTFSDriveIsMountedReadWriteAtOnce)
{
    setVolumes({ntfsDrive()});
    auto& m = startMonitor();
    recordToasts(m);
    // The flag would catch even a busy mark that was set and cleared again during the mount, which
    // a check at the end would miss.
    QObject::connect(&m, &DiskMonitorService::isBusyVolumeIDChanged, [this] { busyMarkWasSet = true; });
    // Taken before the mount, so the card's check also shows that the drive keeps its id when it
    // goes from read-only to read/write.
    const QString id = win().id();

    didMount(m, kPath);

    EXPECT_EQ(rootScripts.loadRelaxed(), 1);
    EXPECT_EQ(m.catalogue().customNTFSBSDByMountPath().value(kPath), "sdb1");
    EXPECT_EQ(win().mountState, VolumeMountState::mountedReadWrite);
    const auto cards = shown<Volumes>();
    ASSERT_EQ(cards.size(), 1);
    ASSERT_EQ(cards.first().volumes.size(), 1);
    EXPECT_EQ(cards.first().volumes.first().mountState, VolumeMountState::mountedReadWrite) << "the rescanned entry";
    EXPECT_EQ(cards.first().autoActivatedIDs, QSet<QString>{id});
    // The automatic card has no event label; it is marked by the id in autoActivatedIDs instead.
    EXPECT_FALSE(cards.first().eventLabel);
    EXPECT_TRUE(m.autoMountingFingerprints().isEmpty());
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_FALSE(busyMarkWasSet);
    EXPECT_TRUE(workspace->openedFolders.isEmpty());
}

// Each case removes one condition and leaves the others in place, so a mount that still starts
// points at the condition that was ignored. The last case removes trust and also turns the panel
// off.
TEST_F(ReadWriteAutoMountTest, AnyTestThatFailsLeavesTheDriveAsItIsWithThePlainCard)
{
    QTemporaryDir camFolder;
    enum class Off { fileSystem, readOnlyState, automaticSetting, trust, fullDiskAccess, trustAndPanel };
    const struct {
        const char* label;
        Off off;
        bool plainCard = true;
    } cases[] = {
        {"not NTFS", Off::fileSystem},
        {"already read/write", Off::readOnlyState},
        {"automatic read/write is off", Off::automaticSetting},
        {"the key was never trusted", Off::trust},
        {"Full Disk Access is missing; nothing starts asking for it", Off::fullDiskAccess},
        {"with the panel off there is no card either", Off::trustAndPanel, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        installPlatform();
        grantFullDiskAccess(true);
        // The second key is for the exFAT case, so that trust is not what stops that drive.
        AppSettings::shared().setTrustedAutoMountVolumeKeys({kKey, QStringLiteral("uuid:1234-ABCD")});
        // ntfsDrive(true) is a drive already mounted read/write, which leaves the automatic mount
        // nothing to do.
        setVolumes({ntfsDrive(c.off == Off::readOnlyState), exfatDrive(camFolder.path())});
        if (c.off == Off::automaticSetting)
            AppSettings::shared().setAutoMountNTFSReadWrite(false);
        if (c.off == Off::trust || c.off == Off::trustAndPanel)
            AppSettings::shared().setTrustedAutoMountVolumeKeys({});
        if (c.off == Off::fullDiskAccess)
            grantFullDiskAccess(false);
        if (c.off == Off::trustAndPanel)
            AppSettings::shared().setNotchMountPromptMode(NotchMountPromptMode::off);
        // The service asks on its own from its creation on; the event must not start it again.
        PermissionService::shared().stopPolling();
        // Cards gather over the whole test, so those of the case before must go before this
        // monitor starts.
        hudContents.clear();
        auto& m = startMonitor();
        const QString path = c.off == Off::fileSystem ? camFolder.path() : kPath;

        didMount(m, path);

        // Reads the count and sets it back to zero in one step, so each case starts from zero.
        EXPECT_EQ(rootScripts.fetchAndStoreRelaxed(0), 0);
        const auto cards = shown<Volumes>();
        ASSERT_EQ(cards.size(), c.plainCard ? 1 : 0);
        if (c.plainCard) {
            EXPECT_EQ(cards.first().volumes.first().mountPoint, path);
            EXPECT_TRUE(cards.first().autoActivatedIDs.isEmpty());
        }
        // Polling was stopped before the event, so polling seen here could only have been started
        // by the event.
        EXPECT_FALSE(PermissionService::shared().isPolling());
        // The monitor goes before the next round installs a new platform, so it never runs across
        // two sets of fakes.
        monitor.reset();
    }
}

TEST_F(ReadWriteAutoMountTest, AFailedAutomaticMountShowsThePlainCardAndNoText)
{
    // With the engine gone the drive still meets every condition, so the mount is tried and fails.
    // The user did not ask for it, so the failure gives no toast and the card shows the drive
    // read-only.
    withoutEngine();
    setVolumes({ntfsDrive()});
    auto& m = startMonitor();
    recordToasts(m);

    didMount(m, kPath);

    const auto cards = shown<Volumes>();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards.first().volumes.first().mountState, VolumeMountState::mountedReadOnly);
    EXPECT_TRUE(cards.first().autoActivatedIDs.isEmpty());
    EXPECT_TRUE(m.autoMountingFingerprints().isEmpty());
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(ReadWriteAutoMountTest, ASecondEventWhileTheFirstMountRunsStartsNoSecondMount)
{
    setVolumes({ntfsDrive()});
    auto& m = startMonitor();
    // Makes the root script stop once it has started and wait for rootScriptMayGo, which keeps the
    // first mount open while the second event arrives.
    holdRootScripts = true;

    auto first = m.handleVolumeDidMount(QUrl::fromLocalFile(kPath));
    // Waits until the script is really running; an event sent earlier might not meet a mount in
    // progress.
    ASSERT_TRUE(waitUntil([this] { return rootScriptEntered.tryAcquire(); }));
    // The drive's key stays in this set while its automatic mount runs. That is how a second event
    // for the same drive can be told from a first one.
    EXPECT_EQ(m.autoMountingFingerprints(), QSet<QString>{kKey});

    didMount(m, kPath);
    EXPECT_EQ(rootScripts.loadRelaxed(), 1);
    // The first event has not finished, so this single card belongs to the second.
    ASSERT_EQ(shown<Volumes>().size(), 1);
    EXPECT_TRUE(shown<Volumes>().first().autoActivatedIDs.isEmpty()) << "the second event only announces";

    // The script must be let go before the wait, or the first task would never end.
    rootScriptMayGo.release();
    finish(std::move(first));
    EXPECT_EQ(rootScripts.loadRelaxed(), 1);
    EXPECT_TRUE(m.autoMountingFingerprints().isEmpty());
    EXPECT_EQ(win().mountState, VolumeMountState::mountedReadWrite);
}

TEST_F(ReadWriteAutoMountTest, EventsForNoListedExternalVolumeOnlyRescan)
{
    const QString temporary = platform::temporaryMountRootPrefix() + QStringLiteral("WIN");
    // A trusted read-only NTFS volume there would otherwise be mounted automatically.
    TestVolume engineFolder = ntfsDrive();
    engineFolder.path = temporary;
    engineFolder.source = QStringLiteral("/dev/sdd1");
    // Both device names are made present, so the engine's folder counts as a real mount in the
    // list.
    volumeList->setPresentDevices({QStringLiteral("sdb1"), QStringLiteral("sdd1")});
    TestVolume system{.path = QStringLiteral("/"), .source = QStringLiteral("/dev/vda"), .type = QStringLiteral("ext4"),
                      .values = {.name = QStringLiteral("System"), .isInternal = true, .isLocal = true}};
    setVolumes({ntfsDrive(), engineFolder, system});
    auto& m = startMonitor();
    // The volume in the engine's folder is listed and read-only, so it is left alone because of
    // where it is mounted and not because it is missing.
    ASSERT_EQ(recordAt(temporary).mountState, VolumeMountState::mountedReadOnly);

    // In order: no URL, a listed volume under the temporary mount root, the internal system
    // volume, and a path where nothing is mounted.
    for (const std::optional<QUrl>& url : {std::optional<QUrl>(), std::optional(QUrl::fromLocalFile(temporary)),
                                            std::optional(QUrl::fromLocalFile(QStringLiteral("/"))),
                                            std::optional(QUrl::fromLocalFile(QStringLiteral("/media/alice/NOTHING")))}) {
        SCOPED_TRACE(url ? url->toString().toStdString() : "no URL");
        int rebuilds = 0;
        auto connection = QObject::connect(&m, &DiskMonitorService::volumesChanged, [&] { ++rebuilds; });
        finish(m.handleVolumeDidMount(url));
        // The lambda refers to this round's counter, which is gone when the round ends, so the
        // connection must go first.
        QObject::disconnect(connection);
        EXPECT_GE(rebuilds, 1) << "rescanned";
    }
    // Checked once after the loop, this covers all four events.
    EXPECT_TRUE(hudContents.isEmpty());
    EXPECT_EQ(rootScripts.loadRelaxed(), 0);
}

TEST_F(ReadWriteAutoMountTest, AVolumeTheUserSwitchedToReadOnlyStaysReadOnlyUntilSwitchedBack)
{
    setVolumes({ntfsDrive(true)});
    auto& m = startMonitor();
    ASSERT_EQ(win().mountState, VolumeMountState::mountedReadWrite);

    // The switch mounts it read-only again, and the system announces that mount.
    setOnCommand([this](const platform::ProcessRequest& r) {
        // The hook runs before the command is answered, so the drive is already listed read-only
        // when the monitor learns that the command succeeded.
        if (r.arguments.contains(QStringLiteral("readOnly")))
            setVolumes({ntfsDrive(false)});
    });
    finish(m.toggleReadWriteMode(win()));
    ASSERT_EQ(win().mountState, VolumeMountState::mountedReadOnly);
    // Drops anything shown during the switch, so the one card counted below comes from the mount
    // event.
    hudContents.clear();
    didMount(m, kPath);

    EXPECT_EQ(rootCommands(), 0) << "the user's choice is not undone";
    EXPECT_EQ(win().mountState, VolumeMountState::mountedReadOnly);
    ASSERT_EQ(shown<Volumes>().size(), 1);
    EXPECT_TRUE(shown<Volumes>().first().autoActivatedIDs.isEmpty());

    // Switched to read/write by the user, the volume is trusted for automatic mounts again.
    setOnCommand([this](const platform::ProcessRequest& r) {
        // Once the root command has run, the mount table reports the path as writable.
        if (r.program == tools->sudo)
            mountTable->setStats(kPath, platform::FileSystemStats{.totalBytes = 1, .readOnly = false});
    });
    finish(m.toggleReadWriteMode(win()));
    ASSERT_EQ(win().mountState, VolumeMountState::mountedReadWrite);
    // Lists the drive read-only again, as after a new mount by the system. If it stayed
    // read/write, the event would have nothing to do.
    setVolumes({ntfsDrive(false)});
    didMount(m, kPath);
    EXPECT_EQ(rootCommands(), 2) << "the user's mount, then the automatic one";
    EXPECT_EQ(win().mountState, VolumeMountState::mountedReadWrite);
    // The last card is read because the user's own switch has already shown one.
    EXPECT_EQ(shown<Volumes>().last().autoActivatedIDs, QSet<QString>{win().id()});
}
