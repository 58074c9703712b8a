/*
 * Checks which devices the disk service accepts as targets, and what a speed test and a deep clean
 * leave on a volume. The root disk test only builds records and asks about them, so it needs no
 * loop devices; the others work on real loop volumes. Where a volume is a local of the test
 * instead of the fixture's, the order of declarations matters, because it decides what is released
 * first.
 */
#include "OperationsVolumeFixture.h"

#include "monitor/DiskMonitorService.h"
#include "platform/BlockTopology.h"
#include "platform/FolderPicker.h"
#include "platform/fake/ScriptedFolderPicker.h"

#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// The kernel name of the block device that holds "/", found without the code under test:
// from the device number of "/" itself, else from the source the mount table names.
std::optional<QString> rootDeviceName()
{
    // The sysfs entry is a link named after the device number, and the last part of its target is
    // the kernel name: 8:2 leads to a folder ending in sda2. A number without an entry gives an
    // empty path and so no name.
    const auto fromNumber = [](dev_t device) -> std::optional<QString> {
        const QString folder =
            QFileInfo(QStringLiteral("/sys/dev/block/%1:%2").arg(major(device)).arg(minor(device))).canonicalFilePath();
        return folder.isEmpty() ? std::nullopt : std::optional(QFileInfo(folder).fileName());
    };
    struct stat info {};
    if (::stat("/", &info) == 0)
        if (auto name = fromNumber(info.st_dev))
            return name;
    // Some file systems, btrfs among them, report an anonymous device number that sysfs does not
    // list. The mount source then helps if it is a block device node. Its st_rdev names the device
    // itself, while st_dev would name the file system holding the node.
    if (const auto entry = platform::MountTable::shared()->entryAt(QStringLiteral("/"));
        entry && entry->source.startsWith(QLatin1Char('/')) && ::stat(QFile::encodeName(entry->source).constData(), &info) == 0
        && S_ISBLK(info.st_mode))
        return fromNumber(info.st_rdev);
    return std::nullopt;
}

// Every name of the disk under a device: the device, its whole disk and the disk's partitions.
QStringList diskFamilyOf(const QString& kernelName)
{
    // Resolving the link shows the nesting: sda2 becomes a path ending in sda/sda2. Only a
    // partition's folder has a "partition" entry, and its parent is then the whole disk.
    const QString folder = QFileInfo("/sys/class/block/" + kernelName).canonicalFilePath();
    const QString disk = QFileInfo::exists(folder + "/partition") ? QFileInfo(QFileInfo(folder).path()).fileName() : kernelName;
    QStringList family{kernelName, disk};
    const QString diskFolder = "/sys/class/block/" + disk;
    for (const QString& entry : QDir(diskFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFileInfo::exists(diskFolder + "/" + entry + "/partition"))
            family.append(entry);
    // Starting from sda2 on a disk with two partitions, the list is sda2, sda, sda1, sda2; a whole
    // disk would be listed twice from the start.
    family.removeDuplicates();
    return family;
}

class OperationsSafetySpeedIntegrationTest : public OperationsVolumeFixture {};

// A pure check: nothing is run against the system's devices.
TEST_F(OperationsSafetySpeedIntegrationTest, TheMachinesOwnRootDiskIsNeverASafeTarget)
{
    const auto root = rootDeviceName();
    if (!root)
        GTEST_SKIP() << "/ is not on a block device here";
    for (const QString& name : diskFamilyOf(*root)) {
        // Everything but the device name describes a harmless external stick, so a refusal has to
        // come from the name.
        const DiskVolume pretending({.id = "phys-" + name, .bsdName = name, .name = "USB Stick",
                                     .mountPoint = "/media/someone/USB Stick", .isExternal = true,
                                     .mountState = VolumeMountState::mountedReadWrite});
        EXPECT_FALSE(DiskUtilityService::shared().isSafeExternalTarget(pretending)) << name.toStdString();
    }
    EXPECT_TRUE(platform::BlockTopologySource::shared()->topology().systemDevices.contains(*root))
        << root->toStdString();
}

TEST_F(OperationsSafetySpeedIntegrationTest, ALoopVolumeIsSafeUntilItBecomesActiveSwapAndThenTheDiskUtilityRefusesIt)
{
    SKIP_WITHOUT_REAL_DEVICES();
    QString error;
    // Left unmounted, unlike the fixture's volumes, because mkswap and swapon need the device to
    // themselves.
    auto volume = LoopVolume::create(LoopVolume::Kind::exfat, "SW" + suffix, 16, &error);
    ASSERT_TRUE(volume) << error.toStdString();
    const DiskVolume record({.id = "phys-swap", .bsdName = volume->kernelName(), .name = "SW", .isExternal = true});
    EXPECT_TRUE(DiskUtilityService::shared().isSafeExternalTarget(record));

    ASSERT_EQ(runTool("/usr/sbin/mkswap", {volume->devicePath()}).exitStatus, 0);
    const ToolRun swapOn = runTool("/usr/sbin/swapon", {volume->devicePath()});
    // Skipping before the guard below exists means swapoff is not run for an area that never
    // became active.
    if (swapOn.exitStatus != 0)
        GTEST_SKIP() << "swapon is not allowed here: " << swapOn.output.toStdString();
    // Declared after volume, so it is destroyed first: the swap is switched off before the loop
    // device goes, also when an assertion ends the test early.
    struct SwapOff {
        QString device;
        ~SwapOff() { runTool("/usr/sbin/swapoff", {device}); }
    } swapOff{volume->devicePath()};

    // The same record was accepted above, so the answer has to follow the present state of the
    // device.
    EXPECT_FALSE(DiskUtilityService::shared().isSafeExternalTarget(record)) << "active swap is part of the system";
    const ToolRun erase = runTool(diskutil(), {"eraseVolume", "ExFAT", "X", volume->devicePath()});
    EXPECT_NE(erase.exitStatus, 0);
    EXPECT_TRUE(erase.output.contains("carries the running system")) << erase.output.toStdString();
    const ToolRun relabel = runTool(diskutil(), {"rename", volume->devicePath(), "X"});
    EXPECT_NE(relabel.exitStatus, 0);
    EXPECT_TRUE(relabel.output.contains("carries the running system")) << relabel.output.toStdString();
    QFile swaps("/proc/swaps");
    ASSERT_TRUE(swaps.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(swaps.readAll()).contains(volume->devicePath())) << "the swap area is still in use";
}

TEST_F(OperationsSafetySpeedIntegrationTest, ASpeedTestOnARealVolumeMeasuresAndLeavesNothingBehind)
{
    SKIP_WITHOUT_REAL_DEVICES();
    LoopVolume* volume = makeMountedVolume(LoopVolume::Kind::exfat, "SPD" + suffix);
    ASSERT_TRUE(volume);
    const DiskVolume record = recordOf(*volume, FileSystemFormat::exfat, "SPD" + suffix);
    // This must be the path the speed test itself uses. Under another name the absence checks
    // would prove nothing and the left-over file would not block the second run.
    const QString testFile = *record.mountPoint + "/.brindleaf_speedtest.tmp";

    const SpeedTestResult result = QCoro::waitFor(DiskUtilityService::shared().runQuickSpeedTest(record));
    EXPECT_GT(result.readMBps, 0);
    EXPECT_GT(result.writeMBps, 0);
    EXPECT_LE(result.readMBps, 3500.0);
    EXPECT_LE(result.writeMBps, 3200.0);
    EXPECT_FALSE(QFileInfo::exists(testFile));

    // A file of that name from an earlier run is not overwritten, but it is cleared away.
    ASSERT_TRUE(writeFile(testFile, "left over"));
    // With the file in the way, the expected result is the fixed pair of 240 for reading and 0 for
    // writing.
    const SpeedTestResult blocked = QCoro::waitFor(DiskUtilityService::shared().runQuickSpeedTest(record));
    EXPECT_EQ(blocked.readMBps, 240.0);
    EXPECT_EQ(blocked.writeMBps, 0);
    EXPECT_FALSE(QFileInfo::exists(testFile));
}

TEST_F(OperationsSafetySpeedIntegrationTest, TheDeepCleanStaysInsideTheVolume)
{
    SKIP_WITHOUT_REAL_DEVICES();
    LoopVolume* outer = makeMountedVolume(LoopVolume::Kind::exfat, "OUT" + suffix);
    ASSERT_TRUE(outer);
    const DiskVolume record = recordOf(*outer, FileSystemFormat::exfat, "OUT" + suffix);
    const QString mount = *record.mountPoint;
    // A second drive mounted on a folder of the first, and a folder elsewhere.
    QString error;
    // A local volume is released when the test body ends, before TearDown unmounts the outer one,
    // which would be busy with this one mounted inside it.
    auto inner = LoopVolume::create(LoopVolume::Kind::exfat, "IN" + suffix, 16, &error);
    ASSERT_TRUE(inner) << error.toStdString();
    ASSERT_TRUE(inner->mount(mount + "/Nested", false, &error)) << error.toStdString();
    ASSERT_TRUE(writeFile(mount + "/Nested/.DS_Store", "inner"));
    QTemporaryDir elsewhere;
    ASSERT_TRUE(writeFile(elsewhere.filePath(".DS_Store"), "elsewhere"));
    QDir().mkpath(mount + "/Work");
    ASSERT_TRUE(writeFile(mount + "/Work/._draft", "junk"));

    auto picker = std::make_shared<platform::ScriptedFolderPicker>();
    platform::FolderPicker::install(picker);
    DiskMonitorService monitor;

    // The nested path begins with the outer volume's path, so comparing path prefixes alone would
    // let it through.
    for (const QString& chosen : {elsewhere.path(), mount + "/Nested"}) {
        picker->answer = chosen;
        QCoro::waitFor(monitor.promptAndCleanSubfolder(record));
    }
    EXPECT_TRUE(QFile::exists(elsewhere.filePath(".DS_Store")));
    EXPECT_TRUE(QFile::exists(mount + "/Nested/.DS_Store"));

    // The counter-check: the same monitor and picker do clean a folder that is on the volume, so
    // the files above did not survive merely because nothing ran.
    picker->answer = mount + "/Work";
    QCoro::waitFor(monitor.promptAndCleanSubfolder(record));
    EXPECT_FALSE(QFile::exists(mount + "/Work/._draft"));
}

} // namespace
