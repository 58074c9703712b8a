/*
 * Checks the everyday commands of the disk utility on real loop volumes: mount, unmount and eject,
 * with the folders they create and the messages they refuse with. Each test makes a labelled
 * volume, runs the tool and compares its output with the mount table, since a successful mount
 * prints its path and a refusal prints one line of reason. Volumes are addressed by device node as
 * well as by mount path, because the tool accepts both. Without real devices every test skips
 * itself.
 */
#include "integration/services/ntfs/RealVolumeFixture.h"

#include "support/QStringPrinting.h"

#include <QFile>
#include <QTemporaryFile>

#include <sys/stat.h>

using DiskUtilTool = RealVolumeFixture;

TEST_F(DiskUtilTool, MountsEachFileSystemUnderTheVolumesFolderNTFSReadOnly)
{
    SKIP_WITHOUT_REAL_DEVICES();
    // readOnlyAsked is what the command line requests and readOnly what the mount table must show.
    // They differ for NTFS, which ends up read-only without being asked.
    struct Case {
        LoopVolume::Kind kind;
        const char* label;
        bool readOnlyAsked;
        bool readOnly;
    };
    const Case cases[] = {
        {LoopVolume::Kind::ntfs, "BLF NTFS", false, true}, // NTFS is mounted read-only, as the system does
        {LoopVolume::Kind::exfat, "BLF EXFAT", false, false},
        {LoopVolume::Kind::exfat, "BLF EXRO", true, true},
        {LoopVolume::Kind::fat32, "BLF FAT", false, false},
    };
    for (const auto& c : cases) {
        auto* volume = makeVolume(c.kind, QLatin1String(c.label));
        ASSERT_TRUE(volume);
        // The option stands between the command and the device: mount readOnly followed by the
        // node.
        const QStringList arguments = c.readOnlyAsked ? QStringList{"mount", "readOnly", volume->devicePath()}
                                                      : QStringList{"mount", volume->devicePath()};
        const auto mounted = diskutil(arguments);
        ASSERT_EQ(mounted.exitStatus, 0) << c.label << ": " << mounted.output.toStdString();
        // The folder is the label under the volumes folder, with its space kept, so the volume BLF
        // EXFAT is expected in a folder called BLF EXFAT. This holds only while no folder of that
        // name exists yet.
        const QString path = volumesFolder() + QLatin1Char('/') + QLatin1String(c.label);
        EXPECT_EQ(mounted.output, path);
        const auto entry = mountAt(path);
        ASSERT_TRUE(entry) << c.label;
        EXPECT_EQ(entry->readOnly, c.readOnly) << c.label;

        // Mounting what is mounted is done already; the volume is found again by its node.
        EXPECT_EQ(diskutil({"mount", volume->devicePath()}).output, path) << c.label;
        const auto unmounted = diskutil({"unmount", volume->devicePath()});
        EXPECT_EQ(unmounted.exitStatus, 0) << c.label << ": " << unmounted.output.toStdString();
        EXPECT_FALSE(mountAt(path)) << c.label;
        EXPECT_FALSE(QFileInfo::exists(path)) << "the mount folder goes with the mount: " << c.label;
    }
}

TEST_F(DiskUtilTool, AFolderInUseGetsASuffixAndNothingIsMountedOverIt)
{
    SKIP_WITHOUT_REAL_DEVICES();
    auto* volume = makeVolume(LoopVolume::Kind::exfat, QStringLiteral("BLF TAKEN"));
    ASSERT_TRUE(volume);
    const QString taken = volumesFolder() + QStringLiteral("/BLF TAKEN");
    ASSERT_TRUE(QDir().mkpath(taken));
    // Removes the file also when an assertion ends the test early.
    struct RemoveOnExit {
        QString path;
        ~RemoveOnExit() { QFile::remove(path); }
    } keep{taken + QStringLiteral("/keep.txt")};
    QFile file(keep.path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const auto mounted = diskutil({"mount", volume->devicePath()});
    ASSERT_EQ(mounted.exitStatus, 0) << mounted.output.toStdString();
    // The label's own folder is taken, so a space and a number follow it: BLF TAKEN becomes BLF
    // TAKEN 1.
    EXPECT_EQ(mounted.output, taken + QStringLiteral(" 1"));
    EXPECT_FALSE(mountAt(taken));
    EXPECT_TRUE(QFile::exists(keep.path));
    // The tool's own unmount takes its folder along.
    ASSERT_EQ(diskutil({"unmount", volume->devicePath()}).exitStatus, 0);
    EXPECT_FALSE(QFileInfo::exists(taken + QStringLiteral(" 1")));

    // An existing folder is never mounted over, also an empty one: it may be the folder of
    // another volume of the same name that is being mounted at this moment.
    QFile::remove(keep.path);
    // The folder from the first round went with its unmount, which is why the same suffix 1 is
    // expected again although the volume is mounted a second time.
    const auto again = diskutil({"mount", volume->devicePath()});
    ASSERT_EQ(again.exitStatus, 0) << again.output.toStdString();
    EXPECT_EQ(again.output, taken + QStringLiteral(" 1"));
    EXPECT_FALSE(mountAt(taken));
}

TEST_F(DiskUtilTool, ABusyVolumeStaysMountedAndHealthyEvenWhenForced)
{
    SKIP_WITHOUT_REAL_DEVICES();
    auto* volume = makeVolume(LoopVolume::Kind::ntfs, QStringLiteral("BLF BUSY"));
    ASSERT_TRUE(volume);
    const auto mounted = diskutil({"mount", volume->devicePath()});
    ASSERT_EQ(mounted.exitStatus, 0) << mounted.output.toStdString();
    const QString path = mounted.output;

    // An open descriptor in this process keeps the volume busy until release is called further
    // down.
    Holder holder(path);
    ASSERT_GE(holder.fd, 0);
    // The plain unmount comes first, then the forced one by path and by node, since each way of
    // naming the volume must lead to the same refusal.
    const QStringList attempts[] = {{"unmount", path}, {"unmount", "force", path}, {"unmount", "force", volume->devicePath()}};
    for (const auto& arguments : attempts) {
        const auto refused = diskutil(arguments);
        EXPECT_NE(refused.exitStatus, 0) << arguments.join(' ').toStdString();
        EXPECT_TRUE(refused.output.startsWith(QLatin1String("brindleaf-diskutil: "))) << refused.output.toStdString();
        // The reason has to fit on one line behind the tool's name, so a caller can show it as it
        // is.
        EXPECT_FALSE(refused.output.contains('\n')) << refused.output.toStdString();
        EXPECT_TRUE(refused.output.contains(QLatin1String("busy"))) << refused.output.toStdString();
        // A lazy unmount would report success and drop the mount from the table while the holder
        // went on using it. This is an assertion that ends the test, because the remaining
        // attempts mean nothing once the mount is gone.
        ASSERT_TRUE(mountAt(path)) << arguments.join(' ').toStdString();
        // Still answering: the file system was not cut off under its user.
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << arguments.join(' ').toStdString();
    }

    // With the descriptor closed the plain unmount works, so the open folder was the only reason
    // for the refusals.
    holder.release();
    const auto unmounted = diskutil({"unmount", path});
    EXPECT_EQ(unmounted.exitStatus, 0) << unmounted.output.toStdString();
    EXPECT_FALSE(mountAt(path));
}

TEST_F(DiskUtilTool, EjectUnmountsAndDetachesTheLoopDevice)
{
    SKIP_WITHOUT_REAL_DEVICES();
    auto* volume = makeVolume(LoopVolume::Kind::exfat, QStringLiteral("BLF EJECT"));
    ASSERT_TRUE(volume);
    const auto mounted = diskutil({"mount", volume->devicePath()});
    ASSERT_EQ(mounted.exitStatus, 0) << mounted.output.toStdString();
    // A second mount of the same device goes too.
    ASSERT_TRUE(volume->mount(QDir::tempPath() + QStringLiteral("/brindleaf-eject-second")));

    const auto ejected = diskutil({"eject", volume->devicePath()});
    ASSERT_EQ(ejected.exitStatus, 0) << ejected.output.toStdString();
    EXPECT_FALSE(mountAt(mounted.output));
    EXPECT_TRUE(volume->currentMountPoints().isEmpty());
    // Asked about a single device, losetup fails when nothing is attached to it, so a non-zero
    // status is the proof that the eject detached it.
    EXPECT_NE(runTool(QStringLiteral("/usr/sbin/losetup"), {volume->devicePath()}).exitStatus, 0) << "still attached";
}

TEST_F(DiskUtilTool, RefusesWhatIsNoBlockDeviceOrNotMounted)
{
    SKIP_WITHOUT_REAL_DEVICES();
    QTemporaryFile image;
    ASSERT_TRUE(image.open());
    // Attached but never mounted: a real block device, so that the refusal can only be about the
    // missing mount.
    auto* volume = makeVolume(LoopVolume::Kind::exfat, QStringLiteral("BLF IDLE"));
    ASSERT_TRUE(volume);
    struct Case {
        QStringList arguments;
        const char* says;
    };
    // /dev/null exists but is a character device, so it must get another message than a node that
    // is not there. The last case leaves out the argument altogether and expects the usage text.
    const Case cases[] = {
        {{"mount", image.fileName()}, "is not a block device"},
        {{"mount", "/dev/null"}, "is not a block device"},
        {{"eject", "/dev/null"}, "is not a block device"},
        {{"unmount", "/dev/null"}, "is not a block device"},
        {{"mount", "/dev/no-such-node"}, "does not exist"},
        {{"unmount", volume->devicePath()}, "is not mounted"},
        {{"unmount", QDir::tempPath()}, "is not a mount point"},
        {{"unmount"}, "usage:"},
    };
    for (const auto& c : cases) {
        const auto refused = diskutil(c.arguments);
        EXPECT_NE(refused.exitStatus, 0) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(refused.output.contains(QLatin1String(c.says))) << refused.output.toStdString();
        // Holds for the usage text as well: every refusal is a single line.
        EXPECT_EQ(refused.output.count('\n'), 0) << refused.output.toStdString();
    }
}
