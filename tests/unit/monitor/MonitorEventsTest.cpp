/*
 * Takes the disk monitor through drives that vanish, appear or change places, and checks both what
 * it then lists and which unmount commands it asks for. A test fills the fake volume list, starts
 * a monitor, changes the fakes, and then moves the manual clock, emits a volume event or asks for
 * a refresh. The mounted volumes and the present devices are set separately, so a mount can
 * outlive its device. Where a command is expected, the test runs the event loop until the
 * recording runner has received it.
 */
#include "MonitorFixture.h"

#include "platform/ToolTable.h"
#include "platform/VolumePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using platform::VolumeResourceValues;

namespace {

using namespace std::chrono_literals;
// Decimal, so 64 * GB is 64,000,000,000; the qint64 type keeps such products in 64-bit arithmetic.
constexpr qint64 GB = 1000000000;

// The mount type is only "fuseblk", so NTFS is named by formatDescription alone. The name is the
// last part of the path: one ending in "/WIN" gives "WIN", the name the banner must quote.
TestVolume ntfsEngineMount(const QString& path, const QString& device)
{
    return {.path = path, .source = "/dev/" + device, .type = "fuseblk",
            .values = {.name = QFileInfo(path).fileName(), .totalCapacity = 64 * GB, .availableCapacity = GB,
                       .isRemovable = false, .isEjectable = true, .isInternal = false, .isLocal = true,
                       .formatDescription = "Windows NT File System (NTFS)"}};
}

// Unlike the engine mount, this one names its file system in the mount type too and is marked
// removable.
TestVolume exfatDrive(const QString& path, const QString& device)
{
    return {.path = path, .source = "/dev/" + device, .type = "exfat",
            .values = {.name = QFileInfo(path).fileName(), .totalCapacity = 64 * GB, .availableCapacity = GB,
                       .isRemovable = true, .isEjectable = true, .isInternal = false, .isLocal = true,
                       .formatDescription = "ExFAT"}};
}

// Builds the text to compare with the runner's commandLines(): program, flag and path joined by
// single spaces. The program comes from the shared tool table, so the expectation follows the
// table instead of a fixed path.
QString forcedUnmountOf(const QString& path)
{
    return platform::ToolTable::shared()->umount + " -f " + path;
}

class MonitorEventsTest : public MonitorFixture {};

TEST_F(MonitorEventsTest, WatchdogForceUnmountsAnEngineMountWhoseDeviceIsGone)
{
    // Whole banners are compared, so wording, quotation marks and the flag must all match.
    // isSuccess is false even though the cleanup went ahead.
    const struct {
        const char* language;
        NotchHUDContent::StatusBanner banner;
    } cases[] = {
        {"en", {.eventLabel = "Drive Disconnected", .title = "\"WIN\" Unplugged",
                .subtitle = "Cleaned up stale mount point", .isSuccess = false}},
        {"zh-Hant", {.eventLabel = "外接裝置已中斷連線", .title = "「WIN」已拔除",
                     .subtitle = "已自動清理殘留掛載點", .isSuccess = false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        installPlatform({{"bf.language", c.language}});
        // A new runner for each language starts with no requests. Without it, the second pass
        // would also see the first pass's unmount, and the one-command comparison would fail.
        runner = std::make_shared<platform::RecordingProcessRunner>();
        platform::ProcessRunner::install(runner);
        setVolumes({ntfsEngineMount("/media/alice/WIN", "sdb1"), exfatDrive("/media/alice/CAM", "sdc1")});
        volumeList->setPresentDevices({"sdb1", "sdc1"});
        auto& m = startMonitor();
        // The first scan must have recorded sdb1 for this path; otherwise the later check that the
        // entry is gone would prove nothing.
        ASSERT_EQ(m.catalogue().customNTFSBSDByMountPath().value("/media/alice/WIN"), "sdb1");

        volumeList->setPresentDevices({"sdc1"}); // pulled out; the engine's mount stays behind
        // No event is emitted, so only the passing of time can make the monitor notice.
        clock->advance(2500ms);

        EXPECT_EQ(scannedAt("/media/alice/WIN"), nullptr);
        EXPECT_NE(scannedAt("/media/alice/CAM"), nullptr);
        EXPECT_FALSE(m.catalogue().customNTFSBSDByMountPath().contains("/media/alice/WIN"));
        const auto& content = NotchHUDController::shared().content();
        // Stops the test here if no banner is shown, because the next check dereferences it.
        ASSERT_TRUE(content && content->is<NotchHUDContent::StatusBanner>());
        EXPECT_EQ(*content->as<NotchHUDContent::StatusBanner>(), c.banner);
        ASSERT_TRUE(waitUntil([&] { return !runner->requests().isEmpty(); }));
        // Comparing the whole list also proves that CAM, whose device is still present, got no
        // unmount command.
        EXPECT_EQ(runner->commandLines(), QStringList{forcedUnmountOf("/media/alice/WIN")});
    }
}

// A pulled drive of any file system: no event comes, every read fails, and the watchdog
// notices by its device all the same; an internal or network volume is never looked at.
TEST_F(MonitorEventsTest, WatchdogNoticesAPulledDriveOfAnyFileSystem)
{
    // The share's source never appears among the present devices, yet the share must stay listed:
    // a missing device may only count against a volume that has one.
    TestVolume share{.path = "/mnt/nas", .source = "//nas/share", .type = "cifs",
                     .values = {.name = "nas", .totalCapacity = 1000, .isLocal = false}};
    setVolumes({exfatDrive("/media/alice/CAM", "sdc1"), exfatDrive("/media/alice/OTHER", "sdd1"), share});
    volumeList->setPresentDevices({"sdc1", "sdd1"});
    auto& m = startMonitor();
    ASSERT_NE(scannedAt("/media/alice/CAM"), nullptr);

    volumeList->setPresentDevices({"sdd1"}); // CAM pulled out
    clock->advance(2500ms);

    EXPECT_EQ(scannedAt("/media/alice/CAM"), nullptr);
    EXPECT_NE(scannedAt("/media/alice/OTHER"), nullptr);
    EXPECT_NE(scannedAt("/mnt/nas"), nullptr);
    ASSERT_TRUE(waitUntil([&] { return !runner->requests().isEmpty(); }));
    EXPECT_EQ(runner->commandLines(), QStringList{forcedUnmountOf("/media/alice/CAM")});
    // Only OTHER is left to count; the share is still listed but is not an external volume.
    EXPECT_TRUE(m.externalVolumes().size() == 1);
}

// The opposite danger to a missed stale mount: a forced unmount of one in use. In the first case
// the path stays the same while its device changes from sdb1 to sdc1. In the second the source
// names no device and no device is present at all, which must still not count as pulled out.
TEST_F(MonitorEventsTest, StaleTestNeverTouchesALiveMount)
{
    const struct {
        const char* label;
        TestVolume before;
        TestVolume after;
        QSet<QString> presentAfter;
        QString bsdAfter;
    } cases[] = {
        {"another drive now mounted at the recorded path is judged by its own device",
         ntfsEngineMount("/media/alice/WIN", "sdb1"), ntfsEngineMount("/media/alice/WIN", "sdc1"), {"sdc1"}, "sdc1"},
        {"an engine mount that names no device of its own is never judged stale",
         {.path = "/media/alice/NET", .source = "127.0.0.1:/NTFS", .type = "nfs",
          .values = {.name = "NET", .totalCapacity = 64 * GB, .isLocal = true}},
         {.path = "/media/alice/NET", .source = "127.0.0.1:/NTFS", .type = "nfs",
          .values = {.name = "NET", .totalCapacity = 64 * GB, .isLocal = true}},
         {}, "disk2s1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        setVolumes({c.before});
        volumeList->setPresentDevices({"sdb1"});
        auto& m = startMonitor();

        setVolumes({c.after});
        volumeList->setPresentDevices(c.presentAfter);
        // Time moves before the explicit refresh, so the watchdog can meet the new mount while the
        // record from the first scan still says sdb1. The second, longer advance repeats the test
        // after the rescan.
        clock->advance(2500ms);
        m.refreshPhysicalVolumes();
        clock->advance(5000ms);
        // There is no condition to wait for when nothing should happen, so the event loop gets a
        // fixed number of turns in which a wrong command could show up.
        settle();

        const DiskVolume* volume = scannedAt(c.after.path);
        ASSERT_NE(volume, nullptr);
        EXPECT_EQ(volume->bsdName, c.bsdAfter);
        EXPECT_EQ(volume->fileSystem, FileSystemFormat::ntfs);
        // One runner serves both cases, since neither may add a request; on failure the message
        // lists the commands that were sent.
        EXPECT_TRUE(runner->requests().isEmpty()) << runner->commandLines().join(", ").toStdString();
    }
}

TEST_F(MonitorEventsTest, EntriesOfUnmountedPathsAreRetired)
{
    setVolumes({ntfsEngineMount("/media/alice/WIN", "sdb1")});
    volumeList->setPresentDevices({"sdb1"});
    auto& m = startMonitor();

    // Unmounted by another program and the drive pulled: the unmount event rescans.
    setVolumes({});
    volumeList->setPresentDevices({});
    // The next check follows without turning the event loop, so the rescan has to finish within
    // this emit.
    Q_EMIT events->didUnmount("/media/alice/WIN");
    EXPECT_TRUE(m.catalogue().customNTFSBSDByMountPath().isEmpty());

    // So the watchdog has nothing to look for and does not keep rescanning.
    int rebuilds = 0;
    // Connected only after the unmount event, so the rescan that event caused is not counted.
    QObject::connect(&m, &DiskMonitorService::volumesChanged, [&] { ++rebuilds; });
    clock->advance(10s);
    EXPECT_EQ(rebuilds, 0);
    EXPECT_TRUE(runner->requests().isEmpty());
}

// Uses a real folder under the temporary mount root, because the result is read from the disk. The
// runner's exit status decides the outcome: 0 lets the folder go, 32 must leave it in place.
TEST_F(MonitorEventsTest, StaleTemporaryRootFolderGoesOnlyAfterTheUnmountWorked)
{
    const struct {
        const char* label;
        int umountStatus;
        bool folderRemains;
    } cases[] = {
        {"unmounted: the empty folder is removed", 0, false},
        {"unmount failed: the folder stays", 32, true},
    };
    // Remembered so that the root is removed at the end only if this test created it. QDir::rmdir
    // deletes only empty folders, so a root still in use by something else stays.
    const bool rootExisted = QFileInfo::exists(platform::temporaryMountRoot());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The process ID in the name keeps test processes running at the same time out of each
        // other's folder.
        const QString path = platform::temporaryMountRootPrefix() + "unit-" + QString::number(QCoreApplication::applicationPid());
        ASSERT_TRUE(QDir().mkpath(path));
        runner->setHandler([&c](const platform::ProcessRequest&) { return platform::RecordingProcessRunner::exited(c.umountStatus); });

        setVolumes({ntfsEngineMount(path, "loop7")});
        volumeList->setPresentDevices({"loop7"});
        startMonitor();
        volumeList->setPresentDevices({});
        clock->advance(2500ms);

        ASSERT_TRUE(waitUntil([&] { return !runner->requests().isEmpty(); }));
        // A recorded request does not show that its result has been handled, so the loop runs on
        // before the folder is checked.
        settle();
        EXPECT_EQ(QFileInfo::exists(path), c.folderRemains);
        // Clears the folder the failed unmount left behind; when it is already gone, this simply
        // returns false.
        QDir().rmdir(path);
        // Drops the old requests together with the handler, which holds a reference to this pass's
        // case.
        runner = std::make_shared<platform::RecordingProcessRunner>();
        platform::ProcessRunner::install(runner);
    }
    if (!rootExisted)
        QDir().rmdir(platform::temporaryMountRoot());
}

TEST_F(MonitorEventsTest, MountUnmountAndDiskGoneEventsRescan)
{
    setVolumes({});
    auto& m = startMonitor();

    setVolumes({exfatDrive("/media/alice/CAM", "sdc1")});
    Q_EMIT events->didMount("/media/alice/CAM");
    // Only the mount event gets event loop time before its check. The checks after didUnmount and
    // diskDisappeared come at once, so those rescans must be done when the emit returns.
    settle();
    ASSERT_EQ(m.volumes().size(), 1);
    EXPECT_EQ(m.volumes().first().id(), "phys-sdc1-CAM");

    setVolumes({});
    Q_EMIT events->didUnmount("/media/alice/CAM");
    EXPECT_TRUE(m.volumes().isEmpty());

    setVolumes({exfatDrive("/media/alice/CAM", "sdc1")});
    // Brings the drive back without a mount event, so the next step starts from a listed volume.
    m.refreshPhysicalVolumes();
    setVolumes({});
    // The event names the whole disk, sdc, while the volume was on sdc1; the volume must still go.
    Q_EMIT events->diskDisappeared("sdc");
    EXPECT_TRUE(m.volumes().isEmpty());
}

TEST_F(MonitorEventsTest, MeasuresLeftoverFilesAndTheIndexingMarkerAfterTheScan)
{
    QTemporaryDir drive, share, readOnlyShare;
    // Of the four files in each folder, "._photo.jpg" and ".DS_Store" count as leftovers,
    // ".metadata_never_index" is the indexing marker, and "photo.jpg" must not be counted. At one
    // byte per file, the expected result is 2 files and 2 bytes.
    for (const QString& root : {drive.path(), share.path(), readOnlyShare.path()})
        for (const char* name : {"._photo.jpg", ".DS_Store", ".metadata_never_index", "photo.jpg"}) {
            QFile file(root + "/" + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }

    TestVolume driveVolume = exfatDrive(drive.path(), "sdc1");
    TestVolume shareVolume{.path = share.path(), .source = "//nas/a", .type = "cifs",
                           .values = {.totalCapacity = 2 * GB, .isLocal = false}};
    TestVolume readOnlyVolume{.path = readOnlyShare.path(), .source = "//nas/b", .type = "cifs",
                              .values = {.totalCapacity = 2 * GB, .isLocal = false, .isReadOnly = true}};
    setVolumes({driveVolume, shareVolume, readOnlyVolume});
    auto& m = startMonitor();

    // Looks the volume up again on each call, so no pointer is kept across a rescan that may
    // replace the list.
    const auto measured = [&](const QString& path) { return scannedAt(path) && scannedAt(path)->ghostFilesCount > 0; };
    ASSERT_TRUE(waitUntil([&] { return measured(drive.path()) && measured(share.path()); }));
    // The read-only share cannot be part of the wait, because its expected count is 0, the same as
    // not yet measured. The extra turns give a wrong measurement time to arrive.
    settle();

    EXPECT_EQ(scannedAt(drive.path())->ghostFilesCount, 2);
    EXPECT_EQ(scannedAt(drive.path())->ghostFilesBytes, 2);
    EXPECT_TRUE(scannedAt(drive.path())->isSpotlightDisabled);
    EXPECT_EQ(scannedAt(share.path())->ghostFilesCount, 2);
    // The marker file is in this folder too, but it is not reported for a share.
    EXPECT_FALSE(scannedAt(share.path())->isSpotlightDisabled);
    EXPECT_EQ(scannedAt(readOnlyShare.path())->ghostFilesCount, 0);
    EXPECT_FALSE(scannedAt(readOnlyShare.path())->isSpotlightDisabled);
    // The shown list carries the same values.
    EXPECT_EQ(m.volumes().first().ghostFilesCount, 2);
}

} // namespace
