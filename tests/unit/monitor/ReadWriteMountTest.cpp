/*
 * Checks the operations a user starts on a volume: the read/write toggle, the repair of a dirty
 * volume and the remount. Each test hands the monitor a copy of a listed record, waits for the
 * task, and compares the commands, toasts, cards, banners and opened folders with what is
 * expected. The three differ in their side effects: the toggle and the repair trust the volume and
 * show a card, only the toggle opens the folder, and the remount gives just a toast. Demo drives
 * go through the same calls but run no command, and they wait on the manual clock.
 */
#include "ReadWriteNtfsFixture.h"

#include "core/settings/SettingsKeys.h"
#include "platform/VolumePaths.h"

using Banner = NotchHUDContent::StatusBanner;
using Volumes = NotchHUDContent::VolumesMounted;
using namespace std::chrono_literals;

namespace {

class ReadWriteMountTest : public ReadWriteNtfsFixture {};

// Reduces a card to its volume ids in order, so that one comparison covers both which volumes it
// shows and how many.
QStringList ids(const Volumes& card)
{
    QStringList list;
    for (const auto& v : card.volumes)
        list.append(v.id());
    return list;
}

} // namespace

TEST_F(ReadWriteMountTest, WithoutFullDiskAccessTheToggleOnlyAsksForIt)
{
    setVolumes({ntfsDrive()});
    auto& m = startMonitor();
    grantFullDiskAccess(false);
    recordToasts(m);
    // Collects every change of the busy mark, with "-" for cleared. An empty list shows that
    // permission is checked before the volume is marked busy.
    QStringList busy;
    QObject::connect(&m, &DiskMonitorService::isBusyVolumeIDChanged, [&] { busy.append(m.isBusyVolumeID().value_or("-")); });

    finish(m.toggleReadWriteMode(win()));

    EXPECT_EQ(shown<Banner>(), (QList<Banner>{{.eventLabel = "Permission Required",
                                               .title = "WIN",
                                               .subtitle = "Please enable Full Disk Access first",
                                               .isSuccess = false}}));
    // The refused toggle starts polling for the permission; it does not carry out the mount
    // itself.
    EXPECT_TRUE(PermissionService::shared().isPolling());
    EXPECT_TRUE(busy.isEmpty());
    EXPECT_TRUE(runner->requests().isEmpty()) << "the driver is not called";
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(ReadWriteMountTest, EveryStateButReadWriteTakesTheReadWriteRoad)
{
    for (const auto state : {VolumeMountState::mountedReadOnly, VolumeMountState::dirtyLocked, VolumeMountState::unmounted}) {
        SCOPED_TRACE(rawValue(state).toStdString());
        installPlatform();
        setVolumes({ntfsDrive()});
        auto& m = startMonitor();
        recordToasts(m);
        toasts.clear();
        hudContents.clear();
        workspace->openedFolders.clear();
        catalogue->recordNTFSDevice(kPath, QStringLiteral("sdz9")); // an old entry for the path is replaced
        // The state is set on the copy handed to the toggle, while the listed entry stays mounted
        // read-only. The toggle must take the read/write road for each of the three states.
        DiskVolume volume = win();
        volume.mountState = state;
        volume.hasDirtyBit = state == VolumeMountState::dirtyLocked;
        // Marks the listed entry dirty, so that the later check proves the mount cleared the flag
        // and did not just find it unset.
        m.updateVolume(volume.id(), [](DiskVolume& v) { v.hasDirtyBit = true; });
        QStringList busy;
        QObject::connect(&m, &DiskMonitorService::isBusyVolumeIDChanged, [&] { busy.append(m.isBusyVolumeID().value_or("-")); });

        finish(m.toggleReadWriteMode(volume));

        // Reads the count and resets it, so every state must cause exactly one root script of its
        // own.
        EXPECT_EQ(rootScripts.fetchAndStoreRelaxed(0), 1);
        EXPECT_EQ(AppSettings::shared().trustedAutoMountVolumeKeys(), QSet<QString>{kKey});
        EXPECT_EQ(m.catalogue().customNTFSBSDByMountPath().value(kPath), "sdb1");
        const auto record = listed(volume.id());
        ASSERT_TRUE(record);
        EXPECT_EQ(record->mountState, VolumeMountState::mountedReadWrite);
        EXPECT_EQ(record->mountPoint, kPath);
        EXPECT_FALSE(record->hasDirtyBit);
        EXPECT_EQ(toastTexts(), QStringList{"\"WIN\" mounted in full NTFS Read/Write mode"});
        const auto cards = shown<Volumes>();
        ASSERT_EQ(cards.size(), 1);
        EXPECT_EQ(ids(cards.first()), QStringList{volume.id()});
        EXPECT_EQ(cards.first().volumes.first().mountState, VolumeMountState::mountedReadWrite) << "built from the listed entry";
        EXPECT_EQ(cards.first().eventLabel, "NTFS Read/Write Enabled");
        EXPECT_TRUE(cards.first().autoActivatedIDs.isEmpty());
        EXPECT_EQ(workspace->openedFolders, QStringList{kPath});
        // The mark is set once and cleared once. A mark left behind would keep the volume busy
        // after the work is done.
        EXPECT_EQ(busy, (QStringList{volume.id(), "-"}));
        monitor.reset();
    }
}

TEST_F(ReadWriteMountTest, AMountWhoseVolumeIsNoLongerListedStillOpensTheFolder)
{
    setVolumes({ntfsDrive()});
    auto& m = startMonitor();
    // The volume leaves the list while the mount script runs, so the monitor finds no entry to
    // update afterwards.
    mountScriptTakesVolumeAway = true;
    const DiskVolume volume = win();

    finish(m.toggleReadWriteMode(volume));

    EXPECT_FALSE(listed(volume.id()));
    // The card is built from the listed entry, so without one there is no card. The folder needs
    // only the path and opens all the same.
    EXPECT_TRUE(shown<Volumes>().isEmpty());
    EXPECT_EQ(workspace->openedFolders, QStringList{kPath});
}

// The same error text appears in the toast and as the banner's subtitle, in the language of the
// settings.
TEST_F(ReadWriteMountTest, AFailedReadWriteMountShowsTheDriversErrorTwice)
{
    const struct {
        const char* label;
        AppLanguage language;
        QString error;
        QString banner;
    } cases[] = {
        {"English", AppLanguage::english, "Built-in ntfs-3g read/write engine not found", "Activation Incomplete"},
        {"Traditional Chinese", AppLanguage::zhHant, "找不到內建 ntfs-3g 讀寫核心", "啟用未完成"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The language is part of the stored settings the platform starts with, so it is in place
        // before the monitor is created.
        installPlatform({{QString::fromLatin1(SettingsKeys::language), rawValue(c.language)}});
        withoutEngine();
        setVolumes({ntfsDrive()});
        auto& m = startMonitor();
        recordToasts(m);
        toasts.clear();
        hudContents.clear();

        finish(m.toggleReadWriteMode(win()));

        EXPECT_EQ(toastTexts(), QStringList{c.error});
        EXPECT_EQ(shown<Banner>(), (QList<Banner>{{.eventLabel = c.banner, .title = "WIN", .subtitle = c.error, .isSuccess = false}}));
        // A failed mount must not trust the volume, or the next mount event would try it again
        // without being asked.
        EXPECT_TRUE(AppSettings::shared().trustedAutoMountVolumeKeys().isEmpty());
        EXPECT_EQ(win().mountState, VolumeMountState::mountedReadOnly);
        EXPECT_TRUE(workspace->openedFolders.isEmpty());
        EXPECT_FALSE(m.isBusyVolumeID());
        monitor.reset();
    }
}

TEST_F(ReadWriteMountTest, TheSwitchToReadOnlyMarksTheEntryOrSaysWhyNot)
{
    const struct {
        const char* label;
        bool diskUtilityMounts;
        VolumeMountState stateAfter;
        QString toast;
    } cases[] = {
        {"switched", true, VolumeMountState::mountedReadOnly, "\"WIN\" switched to Read-Only mode"},
        {"the disk utility could not mount it read-only", false, VolumeMountState::mountedReadWrite,
         "Could not switch \"WIN\" to Read-Only mode: Brindleaf.NTFSDriver error 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The volume list goes on reporting the drive as read/write in both cases. The read-only
        // state expected in the first case therefore comes from the monitor marking its own entry.
        setVolumes({ntfsDrive(true)});
        // Failing commands are matched by their beginning, so this fails the read-only mount while
        // the unmount before it still succeeds.
        failCommands(c.diskUtilityMounts ? QStringList{} : QStringList{QStringLiteral("/tools/diskutil mount readOnly")});
        auto& m = startMonitor();
        recordToasts(m);
        toasts.clear();
        const DiskVolume volume = win();
        ASSERT_EQ(volume.mountState, VolumeMountState::mountedReadWrite);
        // Starting the monitor may already have run commands; only those after this point belong
        // to the switch.
        const qsizetype before = runner->requests().size();

        finish(m.toggleReadWriteMode(volume));

        // The device is unmounted before it is mounted read-only, and both commands run in both
        // cases.
        EXPECT_EQ(ranCommands().mid(before),
                  (QStringList{"/tools/diskutil unmount /dev/sdb1", "/tools/diskutil mount readOnly /dev/sdb1"}));
        EXPECT_EQ(listed(volume.id())->mountState, c.stateAfter);
        EXPECT_EQ(listed(volume.id())->mountPoint, kPath);
        EXPECT_EQ(toastTexts(), QStringList{c.toast});
        EXPECT_FALSE(m.isBusyVolumeID());
        monitor.reset();
    }
}

TEST_F(ReadWriteMountTest, RepairTrustsTheVolumeShowsItsCardAndOpensNoFolder)
{
    setVolumes({ntfsDrive()});
    auto& m = startMonitor();
    grantFullDiskAccess(false); // the repair does not ask for it
    recordToasts(m);
    // As in the toggle test, only the copy is made dirty; the repair works from the record it is
    // given.
    DiskVolume volume = win();
    volume.mountState = VolumeMountState::dirtyLocked;
    volume.hasDirtyBit = true;

    finish(m.repairDirtyVolume(volume));

    EXPECT_EQ(rootScripts.loadRelaxed(), 1);
    // Two toasts in this order: the progress text while the repair runs, then the result that
    // replaces it.
    EXPECT_EQ(toastTexts(), (QStringList{"Repairing NTFS journal and remounting…",
                                         "Repaired Windows lock on \"WIN\" & enabled Read/Write"}));
    EXPECT_EQ(toasts.first().kind, ToastKind::progress);
    EXPECT_EQ(AppSettings::shared().trustedAutoMountVolumeKeys(), QSet<QString>{kKey});
    EXPECT_EQ(m.catalogue().customNTFSBSDByMountPath().value(kPath), "sdb1");
    EXPECT_EQ(listed(volume.id())->mountState, VolumeMountState::mountedReadWrite);
    ASSERT_EQ(shown<Volumes>().size(), 1);
    EXPECT_EQ(shown<Volumes>().first().eventLabel, "Repaired & Enabled R/W");
    // The toggle opens the folder after a successful mount; the repair does not.
    EXPECT_TRUE(workspace->openedFolders.isEmpty());
    EXPECT_FALSE(m.isBusyVolumeID());
}

TEST_F(ReadWriteMountTest, AFailedRepairSaysSoInAToastAndABanner)
{
    withoutEngine();
    setVolumes({ntfsDrive()});
    auto& m = startMonitor();
    recordToasts(m);

    finish(m.repairDirtyVolume(win()));

    // The progress toast comes first, so the error is the last one.
    EXPECT_EQ(toastTexts().last(), "Built-in ntfs-3g read/write engine not found");
    EXPECT_EQ(shown<Banner>(), (QList<Banner>{{.eventLabel = "Repair Incomplete",
                                               .title = "WIN",
                                               .subtitle = "Built-in ntfs-3g read/write engine not found",
                                               .isSuccess = false}}));
    EXPECT_TRUE(AppSettings::shared().trustedAutoMountVolumeKeys().isEmpty());
    EXPECT_FALSE(m.isBusyVolumeID());
}

TEST_F(ReadWriteMountTest, RemountMountsAgainAndOnlyToasts)
{
    QTemporaryDir camFolder;
    // What "works" switches off depends on the file system: for NTFS the engine is removed, for
    // exFAT the disk utility's mount command fails.
    const struct {
        const char* label;
        bool ntfs;
        bool works;
        QStringList commands; // besides the NTFS engine's own
        QString toast;
    } cases[] = {
        {"NTFS through the engine", true, true, {}, "Remounted \"WIN\""},
        {"NTFS without the engine", true, false, {}, "Built-in ntfs-3g read/write engine not found"},
        {"exFAT through the disk utility's mount", false, true, {"/tools/diskutil mount /dev/sdc1"}, "Remounted \"CAM\""},
        {"a failed disk utility mount", false, false, {"/tools/diskutil mount /dev/sdc1"}, "Brindleaf.DiskUtility error 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        installPlatform();
        engine->setExecutables(c.ntfs && !c.works ? QSet<QString>{} : QSet<QString>{QStringLiteral("/usr/bin/ntfs-3g")});
        failCommands(!c.ntfs && !c.works ? QStringList{QStringLiteral("/tools/diskutil mount")} : QStringList{});
        setVolumes({ntfsDrive(), exfatDrive(camFolder.path())});
        auto& m = startMonitor();
        recordToasts(m);
        toasts.clear();
        hudContents.clear();
        workspace->openedFolders.clear();
        const DiskVolume volume = c.ntfs ? win() : recordAt(camFolder.path());
        // The count is taken after the start, so the list below holds only the remount's commands.
        const qsizetype before = runner->requests().size();

        finish(m.remountVolume(volume));

        // NTFS goes through the engine, whose own commands are not compared here; the toast shows
        // whether it worked.
        if (!c.ntfs) {
            EXPECT_EQ(ranCommands().mid(before), c.commands);
        }
        EXPECT_EQ(toastTexts(), QStringList{c.toast});
        EXPECT_TRUE(hudContents.isEmpty());
        EXPECT_TRUE(workspace->openedFolders.isEmpty());
        // Even a remount that worked leaves the trusted keys alone, unlike the toggle and the
        // repair.
        EXPECT_TRUE(AppSettings::shared().trustedAutoMountVolumeKeys().isEmpty());
        EXPECT_FALSE(m.isBusyVolumeID());
        monitor.reset();
    }
}

TEST_F(ReadWriteMountTest, TheDemoRemountTakesItsPauseAndLandsInTheVolumesFolder)
{
    auto& m = startMonitor();
    m.setIsDemoModeEnabled(true);
    recordToasts(m);
    const QString id = QStringLiteral("demo-ntfs-dirty");
    // Makes the sample drive unmounted and without a path, so that the state and path checked at
    // the end must come from the remount.
    m.updateVolume(id, [](DiskVolume& v) {
        v.mountState = VolumeMountState::unmounted;
        v.mountPoint = std::nullopt;
    });

    // The task is kept and not waited for yet: it pauses on the manual clock, which only this test
    // moves.
    auto remount = m.remountVolume(*listed(id));
    clock->advance(399ms);
    // Lets work that is already due run, so a remount that ended too early would show here. At 399
    // ms the drive must still be unmounted, and one more millisecond makes the full 400.
    settle();
    EXPECT_EQ(listed(id)->mountState, VolumeMountState::unmounted);
    clock->advance(1ms);
    finish(std::move(remount));

    EXPECT_EQ(listed(id)->mountState, VolumeMountState::mountedReadWrite);
    // The mount point is the volumes folder followed by the drive's name.
    EXPECT_EQ(listed(id)->mountPoint, platform::volumesFolder() + "/WD My Passport Ultra");
    EXPECT_EQ(toastTexts(), QStringList{"Remounted \"WD My Passport Ultra\""});
    EXPECT_TRUE(runner->requests().isEmpty());
}

// A sample drive only pretends: the switch and the repair change its record and run nothing,
// whatever its device name.
TEST_F(ReadWriteMountTest, TheSwitchAndTheRepairOfADemoDriveRunNothing)
{
    auto& m = startMonitor();
    m.setIsDemoModeEnabled(true);
    recordToasts(m);
    const QString t7 = QStringLiteral("demo-ntfs-t7");
    const QString dirty = QStringLiteral("demo-ntfs-dirty");
    // Only a change from this state is required, so the test does not depend on how the sample
    // drive starts out.
    const VolumeMountState before = listed(t7)->mountState;

    auto toggle = m.toggleReadWriteMode(*listed(t7));
    // The pause must be over before the wait begins, because nothing else would move the clock and
    // the task would never end.
    clock->advance(400ms);
    finish(std::move(toggle));
    EXPECT_NE(listed(t7)->mountState, before);

    auto repair = m.repairDirtyVolume(*listed(dirty));
    clock->advance(400ms);
    finish(std::move(repair));
    EXPECT_EQ(listed(dirty)->mountState, VolumeMountState::mountedReadWrite);
    EXPECT_FALSE(listed(dirty)->hasDirtyBit);
    EXPECT_EQ(toastTexts().last(), "Repaired Windows lock on \"WD My Passport Ultra\" & enabled Read/Write");

    EXPECT_TRUE(runner->requests().isEmpty()) << runner->commandLines().join(" / ").toStdString();
    EXPECT_FALSE(m.isBusyVolumeID());
    // Only the sample drives are checked, since the list may hold other volumes too.
    for (const DiskVolume& volume : m.volumes()) {
        if (volume.isDemo) {
            EXPECT_TRUE(volume.bsdName.startsWith("disk")) << "no Linux device is named so";
        }
    }
}
