/*
 * Runs the disk utility as a separate process on real loop devices and judges it by its exit
 * status, its output and the mounts that the system lists afterwards. A successful mount prints
 * the folder it chose, and the tests pass that path on to the later calls; a refusal prints its
 * reason instead. Most volumes come from the fixture's makeVolume, but two tests build their own
 * image, one to plant files in it and one to choose the loop number. Every test skips itself where
 * real devices are not available.
 */
#include "RawLoopDevice.h"

#include "integration/services/ntfs/RealVolumeFixture.h"
#include "support/QStringPrinting.h"

#include "platform/linux/Superblock.h"

#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// What brindleaf-diskutil does with drives that a careless, unlucky or hostile user brings.
class DiskUtilSafety : public RealVolumeFixture {
protected:
    // A FUSE mount whose driver has died stays in the mount table, but stat on it fails, so this
    // tells a working mount from a listed one. A path that does not exist gives false as well.
    static bool isAlive(const QString& path)
    {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0;
    }
};

// A volume anyone can make elsewhere: an ext4 file system with a set-user-ID copy of id and a
// device node. Mounted by the tool, neither may work.
TEST_F(DiskUtilSafety, ACraftedVolumeGivesNoRootAndOpensNoDevice)
{
    SKIP_WITHOUT_REAL_DEVICES();
    if (!QFileInfo(QStringLiteral("/usr/sbin/mkfs.ext4")).isExecutable() || !QFileInfo(QStringLiteral("/usr/bin/setpriv")).isExecutable())
        GTEST_SKIP() << "needs mkfs.ext4 and setpriv";
    QTemporaryDir staging;
    ASSERT_TRUE(staging.isValid());
    const QString id = staging.filePath(QStringLiteral("id"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/id"), id));
    // 04755 is the set-user-ID bit on top of rwxr-xr-x: anyone may run the copy, and it would run
    // as the owner of the file.
    ASSERT_EQ(::chmod(QFile::encodeName(id).constData(), 04755), 0);
    const QString node = staging.filePath(QStringLiteral("zero"));
    // Character device 1:5 is /dev/zero on Linux. Making a node needs root, so from here on the
    // test is known to run with those rights.
    ASSERT_EQ(::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 5)), 0);
    ImageFile image;
    ASSERT_TRUE(image.make(16));
    // With -d the new file system is filled from the staging folder, mode bits and device node
    // included, without being mounted first. -F lets mkfs work on a plain file.
    ASSERT_EQ(runTool(QStringLiteral("/usr/sbin/mkfs.ext4"), {"-q", "-F", "-L", "BLF CRAFTED", "-d", staging.path(), image.path()}).exitStatus, 0);
    QString error;
    auto device = RawLoopDevice::attach(image.path(), false, &error);
    ASSERT_TRUE(device) << error.toStdString();

    const auto mounted = diskutil({"mount", device->node()});
    ASSERT_EQ(mounted.exitStatus, 0) << mounted.output.toStdString();
    const auto entry = mountAt(mounted.output);
    ASSERT_TRUE(entry);
    // The options are split at the commas and compared whole, so a longer option that merely
    // contains the word does not count.
    EXPECT_TRUE(entry->options.split(',').contains("nodev")) << entry->options.toStdString();
    EXPECT_TRUE(entry->options.split(',').contains("nosuid")) << entry->options.toStdString();

    // Runs the planted copy as user 65534 without extra groups. id -u prints the effective user: 0
    // if the set-user-ID bit worked, 65534 if the mount ignored it.
    const auto asNobody = runTool(QStringLiteral("/usr/bin/setpriv"),
                                  {"--reuid=65534", "--regid=65534", "--clear-groups", mounted.output + "/id", "-u"});
    EXPECT_EQ(asNobody.output, "65534") << "the set-user-ID bit must not make nobody root";
    // Root is not stopped by permission bits, so a failing open shows that the mount itself keeps
    // device nodes from working.
    const int fd = ::open(QFile::encodeName(mounted.output + "/zero").constData(), O_RDONLY);
    EXPECT_LT(fd, 0) << "a device node on the volume must not open";
    if (fd >= 0)
        ::close(fd);
    EXPECT_EQ(diskutil({"unmount", mounted.output}).exitStatus, 0);
}

TEST_F(DiskUtilSafety, EveryDriverMountsARemovableVolumeNodevNosuid)
{
    SKIP_WITHOUT_REAL_DEVICES();
    // File systems may be mounted by different drivers, each with its own way of taking options,
    // so one kind passing says nothing about the others.
    for (const auto kind : {LoopVolume::Kind::ntfs, LoopVolume::Kind::exfat, LoopVolume::Kind::fat32}) {
        auto* volume = makeVolume(kind, QStringLiteral("BLF OPTS"));
        ASSERT_TRUE(volume);
        const auto mounted = diskutil({"mount", volume->devicePath()});
        ASSERT_EQ(mounted.exitStatus, 0) << mounted.output.toStdString();
        const auto entry = mountAt(mounted.output);
        ASSERT_TRUE(entry);
        const QStringList options = entry->options.split(',');
        EXPECT_TRUE(options.contains("nodev") && options.contains("nosuid")) << entry->options.toStdString();
        // All three volumes carry the same label, so each has to be gone before the next one asks
        // for the folder.
        EXPECT_EQ(diskutil({"unmount", mounted.output}).exitStatus, 0);
    }
}

// Two drives with one label, mounted at the same moment, each get a folder of their own.
TEST_F(DiskUtilSafety, TwoDrivesOfOneNameMountedAtOnceNeverShareAFolder)
{
    SKIP_WITHOUT_REAL_DEVICES();
    auto* first = makeVolume(LoopVolume::Kind::exfat, QStringLiteral("BLF TWIN"));
    auto* second = makeVolume(LoopVolume::Kind::exfat, QStringLiteral("BLF TWIN"));
    ASSERT_TRUE(first && second);
    // Whether the two processes collide depends on timing, and a single round could pass by luck.
    for (int round = 0; round < 8; ++round) {
        QProcess a;
        QProcess b;
        // start returns without waiting for the process to end, so both mounts run side by side.
        // The diskutil helper gives back a finished result and could not overlap two calls.
        a.start(platform::ToolTable::shared()->diskutil, {"mount", first->devicePath()});
        b.start(platform::ToolTable::shared()->diskutil, {"mount", second->devicePath()});
        ASSERT_TRUE(a.waitForFinished(20000) && b.waitForFinished(20000));
        ASSERT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
        ASSERT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
        const QString pathA = QString::fromUtf8(a.readAllStandardOutput()).trimmed();
        const QString pathB = QString::fromUtf8(b.readAllStandardOutput()).trimmed();
        EXPECT_NE(pathA, pathB) << "round " << round;
        // Each device must be mounted exactly once, at the path its own process printed, so
        // swapped answers are caught as well as a shared folder.
        EXPECT_EQ(first->currentMountPoints(), QStringList{pathA}) << "round " << round;
        EXPECT_EQ(second->currentMountPoints(), QStringList{pathB}) << "round " << round;
        EXPECT_EQ(diskutil({"unmount", first->devicePath()}).exitStatus, 0);
        EXPECT_EQ(diskutil({"unmount", second->devicePath()}).exitStatus, 0);
        EXPECT_TRUE(first->currentMountPoints().isEmpty() && second->currentMountPoints().isEmpty()) << "round " << round;
    }
}

// Another drive mounted over the folder meanwhile is not taken down in the first one's place.
TEST_F(DiskUtilSafety, AnUnmountByPathTakesOnlyTheDeviceItMeans)
{
    SKIP_WITHOUT_REAL_DEVICES();
    auto* under = makeVolume(LoopVolume::Kind::exfat, QStringLiteral("BLF UNDER"));
    auto* over = makeVolume(LoopVolume::Kind::exfat, QStringLiteral("BLF OVER"));
    ASSERT_TRUE(under && over);
    const auto mounted = diskutil({"mount", under->devicePath()});
    ASSERT_EQ(mounted.exitStatus, 0) << mounted.output.toStdString();
    QString error;
    // Stacks the second volume on the first one's folder. The test's own mount is used, since the
    // tool picks a fresh folder. An unmount by that path would now take the upper volume.
    ASSERT_TRUE(over->mount(mounted.output, false, &error)) << error.toStdString();

    const auto refused = diskutil({"eject", under->devicePath()});
    EXPECT_NE(refused.exitStatus, 0);
    EXPECT_TRUE(refused.output.contains("no longer mounted from")) << refused.output.toStdString();
    EXPECT_EQ(over->currentMountPoints(), QStringList{mounted.output}) << "the drive on top stays";
    // With the upper mount gone, the folder shows the first volume again.
    over->unmountAll();
}

// A device mounted twice, one mount idle and one in use: the eject refuses before it takes
// either down (it used to unmount the idle one first and then fail).
TEST_F(DiskUtilSafety, EjectIsAllOrNothingAcrossTheMountsOfADisk)
{
    SKIP_WITHOUT_REAL_DEVICES();
    auto* volume = makeVolume(LoopVolume::Kind::exfat, QStringLiteral("BLF BOTH"));
    ASSERT_TRUE(volume);
    const auto busy = diskutil({"mount", volume->devicePath()});
    ASSERT_EQ(busy.exitStatus, 0) << busy.output.toStdString();
    // Keeps the folder open from within this process, which makes the mount busy and makes this
    // test the program that the refusal has to name.
    Holder holder(busy.output);
    ASSERT_GE(holder.fd, 0);
    QTemporaryDir other;
    const QString idle = other.filePath(QStringLiteral("idle"));
    QString error;
    ASSERT_TRUE(volume->mount(idle, false, &error)) << error.toStdString(); // the most recent: first in line

    const auto refused = diskutil({"eject", volume->devicePath()});
    EXPECT_NE(refused.exitStatus, 0);
    // The process number is expected in brackets, for example (4242) when this test runs as
    // process 4242.
    EXPECT_TRUE(refused.output.contains(QStringLiteral("(%1)").arg(::getpid()))) << "names the program: " << refused.output.toStdString();
    EXPECT_TRUE(mountAt(idle)) << "the idle mount stays";
    EXPECT_TRUE(mountAt(busy.output));

    // Nothing but the open descriptor stood in the way: the same command now takes down both
    // mounts and the folder the tool had made.
    holder.release();
    const auto ejected = diskutil({"eject", volume->devicePath()});
    EXPECT_EQ(ejected.exitStatus, 0) << ejected.output.toStdString();
    EXPECT_TRUE(volume->currentMountPoints().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(busy.output)) << "no empty folder is left";
}

// A loop device detached before its eject (by its owner, by a second eject): nothing is left
// to do, and the eject says so with success. A high loop number keeps the node the test's own:
// the machine's other loop devices take the lowest free numbers.
TEST_F(DiskUtilSafety, EjectOfADeviceThatAlreadyWentSucceeds)
{
    SKIP_WITHOUT_REAL_DEVICES();
    ImageFile image;
    ASSERT_TRUE(image.make(16));
    ASSERT_EQ(runTool(QStringLiteral("/usr/sbin/mkfs.exfat"), {"-L", "BLF GONE", image.path()}).exitStatus, 0);
    QString node;
    // The search starts between 200 and 239 and ends at 255, so at least 17 numbers can be tried.
    // Process 1234 starts at 200 + 34 = 234. Starting from the process number makes it less likely
    // that two runs reach for the same device.
    for (int number = 200 + ::getpid() % 40; number < 256 && node.isEmpty(); ++number) {
        const QString candidate = QStringLiteral("/dev/loop%1").arg(number);
        // losetup given only a device succeeds when something is attached to it.
        if (runTool(QStringLiteral("/usr/sbin/losetup"), {candidate}).exitStatus == 0)
            continue; // in use
        // Another program may take the device between the two calls; attaching then fails and the
        // loop moves on to the next number.
        if (runTool(QStringLiteral("/usr/sbin/losetup"), {candidate, image.path()}).exitStatus == 0)
            node = candidate;
    }
    ASSERT_FALSE(node.isEmpty()) << "no free high loop number";
    // Detached before the tool hears of it, so the eject meets a node with nothing behind it.
    ASSERT_EQ(runTool(QStringLiteral("/usr/sbin/losetup"), {"-d", node}).exitStatus, 0);

    const auto gone = diskutil({"eject", node});
    EXPECT_EQ(gone.exitStatus, 0) << gone.output.toStdString();
}

// A program that only passes through (a listing, a thumbnailer) does not make the unmount fail.
TEST_F(DiskUtilSafety, APassingReaderDoesNotMakeTheUnmountFail)
{
    SKIP_WITHOUT_REAL_DEVICES();
    auto* volume = makeVolume(LoopVolume::Kind::exfat, QStringLiteral("BLF PASS"));
    ASSERT_TRUE(volume);
    const auto mounted = diskutil({"mount", volume->devicePath()});
    ASSERT_EQ(mounted.exitStatus, 0) << mounted.output.toStdString();
    QProcess reader;
    // A working directory on the volume is enough to keep it busy, with no file open.
    reader.setWorkingDirectory(mounted.output);
    reader.start(QStringLiteral("/usr/bin/sleep"), {"0.6"});
    // The unmount must not begin before the child sits in the folder, or it would meet an idle
    // volume and prove nothing. After 0.6 seconds the child ends by itself, so the tool has to try
    // for longer than that.
    ASSERT_TRUE(reader.waitForStarted(5000));

    const auto unmounted = diskutil({"unmount", mounted.output});
    EXPECT_EQ(unmounted.exitStatus, 0) << unmounted.output.toStdString();
    EXPECT_FALSE(mountAt(mounted.output));
    reader.waitForFinished(5000);

    // One that stays is named once the retries are over.
    const auto again = diskutil({"mount", volume->devicePath()});
    ASSERT_EQ(again.exitStatus, 0);
    QProcess holder;
    holder.setWorkingDirectory(again.output);
    // Has to outlast all of the tool's retries, so that the refusal comes while the process is
    // still there to be named.
    holder.start(QStringLiteral("/usr/bin/sleep"), {"30"});
    ASSERT_TRUE(holder.waitForStarted(5000));
    const auto refused = diskutil({"unmount", again.output});
    EXPECT_NE(refused.exitStatus, 0);
    EXPECT_TRUE(refused.output.contains(QStringLiteral("sleep (%1)").arg(holder.processId()))) << refused.output.toStdString();
    holder.kill();
    holder.waitForFinished(5000);
}

// Labels in any script round-trip where the file system allows them, and a refused label
// says why.
TEST_F(DiskUtilSafety, ChineseLabelsRoundTripAndARefusalSaysWhy)
{
    SKIP_WITHOUT_REAL_DEVICES();
    const QString chinese = QStringLiteral("中文標籤");
    for (const auto kind : {LoopVolume::Kind::exfat, LoopVolume::Kind::ntfs}) {
        auto* volume = makeVolume(kind, QStringLiteral("BLF NAME"));
        ASSERT_TRUE(volume);
        const auto renamed = diskutil({"rename", volume->devicePath(), chinese});
        EXPECT_EQ(renamed.exitStatus, 0) << renamed.output.toStdString();
        // Read back from the device itself, not from the tool's answer, so a rename that only
        // claims success is noticed.
        EXPECT_EQ(platform::probeSuperblock(volume->devicePath()).label, chinese);
        volume->unmountAll();
        // Unmounting through the volume object does not go through the tool, so a folder the tool
        // made can be left behind. The trailing star also finds a name with a suffix, and rmdir
        // leaves alone what is not empty.
        for (const auto& point : QDir(volumesFolder()).entryList({chinese + "*"}, QDir::Dirs))
            QDir(volumesFolder()).rmdir(point);
    }
    auto* fat = makeVolume(LoopVolume::Kind::fat32, QStringLiteral("BLF FAT"));
    ASSERT_TRUE(fat);
    struct Case {
        QString name;
        const char* says;
    };
    // The first refusal has to name the offending character, here the first of the four. The texts
    // are decoded as UTF-8 below, because one of them is not plain ASCII.
    const Case cases[] = {
        {chinese, "cannot contain \"中\""},
        {QStringLiteral(" LEAD"), "cannot begin with a space"},
    };
    for (const auto& c : cases) {
        const auto refused = diskutil({"rename", fat->devicePath(), c.name});
        EXPECT_NE(refused.exitStatus, 0);
        EXPECT_TRUE(refused.output.contains(QString::fromUtf8(c.says))) << refused.output.toStdString();
    }
    // After both refusals the label on the device is still the one it was made with.
    EXPECT_EQ(platform::probeSuperblock(fat->devicePath()).label, QStringLiteral("BLF FAT"));
}

// A mount whose FUSE driver died is listed but dead: mounting the device again brings a
// working mount back, never the dead path.
TEST_F(DiskUtilSafety, ADeadMountIsNeverReportedAsMounted)
{
    SKIP_WITHOUT_REAL_DEVICES();
    auto* volume = makeVolume(LoopVolume::Kind::exfat, QStringLiteral("BLF DEAD"));
    ASSERT_TRUE(volume);
    const auto mounted = diskutil({"mount", volume->devicePath()});
    ASSERT_EQ(mounted.exitStatus, 0) << mounted.output.toStdString();
    // -f matches against the full command line and -x demands that all of it match, hence the open
    // ends of the pattern. The spaces around the device keep /dev/loop1 from matching the driver
    // of /dev/loop12.
    const auto driver = runTool(QStringLiteral("/usr/bin/pgrep"), {"-f", "-x", ".*mount.exfat-fuse.* " + volume->devicePath() + " .*"});
    // No match gives an empty line and thus 0. The check that follows is vital: kill with process
    // 0 would signal the test's own process group.
    const qint32 pid = driver.output.section('\n', 0, 0).toInt();
    ASSERT_GT(pid, 0) << "the FUSE driver of the test's volume: " << driver.output.toStdString();
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    // The kernel notices the driver's end a little later, so the test polls for up to 50 times 20
    // ms, one second in all.
    for (int i = 0; i < 50 && isAlive(mounted.output); ++i)
        QThread::msleep(20);
    ASSERT_FALSE(isAlive(mounted.output)) << "the mount is dead now";

    // The mount table still lists the device at the old path, so an answer taken from the table
    // alone would hand back the dead folder.
    const auto again = diskutil({"mount", volume->devicePath()});
    ASSERT_EQ(again.exitStatus, 0) << again.output.toStdString();
    EXPECT_TRUE(isAlive(again.output)) << again.output.toStdString();
    // Exactly one mount may remain, so the dead one must have been cleared away and not just
    // covered or left beside the new one.
    EXPECT_EQ(volume->currentMountPoints(), QStringList{again.output});
}
