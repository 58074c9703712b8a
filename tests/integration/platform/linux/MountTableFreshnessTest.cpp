#include "support/LoopVolume.h"
#include "support/TestVolumeConfinement.h"

#include "platform/MountedVolumeList.h"
#include "platform/linux/MountInfoReader.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

bool listsMountAt(const QString& path)
{
    const auto table = platform::readMountInfo();
    return table && std::any_of(table->cbegin(), table->cend(), [&](const platform::MountEntry& e) { return e.mountPoint == path; });
}

// The process's own table is parsed again only when the kernel marks it changed: every
// change a test makes must show in the very next read, with no event loop turn between.
TEST(MountTableFreshness, EveryMountChangeShowsInTheNextRead)
{
    SKIP_WITHOUT_REAL_DEVICES();
    QString error;
    auto volume = LoopVolume::create(LoopVolume::Kind::exfat, QStringLiteral("BLFRESH"), 16, &error);
    ASSERT_TRUE(volume) << error.toStdString();
    QTemporaryDir folder;
    const QString first = QDir::cleanPath(folder.filePath(QStringLiteral("first")));
    const QString second = QDir::cleanPath(folder.filePath(QStringLiteral("second")));

    ASSERT_FALSE(listsMountAt(first));
    ASSERT_FALSE(listsMountAt(first)); // a read with nothing changed keeps the answer

    const struct {
        const char* step;
        std::function<bool()> change;
        bool firstListed;
        bool secondListed;
    } steps[] = {
        {"mount", [&] { return volume->mount(first, false, &error); }, true, false},
        {"unmount", [&] { volume->unmountAll(); return true; }, false, false},
        {"mount elsewhere", [&] { return volume->mount(second, false, &error); }, false, true},
        {"unmount again", [&] { volume->unmountAll(); return true; }, false, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        ASSERT_TRUE(s.change()) << error.toStdString();
        EXPECT_EQ(listsMountAt(first), s.firstListed);
        EXPECT_EQ(listsMountAt(second), s.secondListed);
    }
}

// A kernel file system's mount names its device by number: its values come through that
// number without looking the node up, its label from the mounted file system, and say the
// device is there.
TEST(MountTableFreshness, AKernelFileSystemsValuesComeFromItsMountedDevice)
{
    SKIP_WITHOUT_REAL_DEVICES();
    if (!QFile::exists(QStringLiteral("/usr/sbin/mkfs.ext4")))
        GTEST_SKIP() << "mkfs.ext4 is missing";
    QTemporaryDir folder;
    const QString image = folder.filePath(QStringLiteral("kernel.img"));
    {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(8 * 1024 * 1024));
    }
    ASSERT_EQ(runTool(QStringLiteral("/usr/sbin/mkfs.ext4"), {"-q", "-F", "-L", "BLKERNEL", image}).exitStatus, 0);
    test_volumes::rememberImage(image);
    const ToolRun attach = runTool(QStringLiteral("/usr/sbin/losetup"), {"-f", "--show", image});
    ASSERT_EQ(attach.exitStatus, 0) << attach.output.toStdString();
    const QString device = attach.output.trimmed();
    const QString point = QDir::cleanPath(folder.filePath(QStringLiteral("point")));
    QDir().mkpath(point);
    const ToolRun mounted = runTool(QStringLiteral("/usr/bin/mount"), {"-t", "ext4", device, point});
    const auto cleanUp = qScopeGuard([&] {
        // Something may still be reading the volume (a running copy of the program measuring
        // it): as the test volumes do, the test's own clean-up then detaches it lazily, so no
        // mount of the test stays behind.
        if (runTool(QStringLiteral("/usr/bin/umount"), {point}).exitStatus != 0)
            runTool(QStringLiteral("/usr/bin/umount"), {QStringLiteral("-l"), point});
        runTool(QStringLiteral("/usr/sbin/losetup"), {"-d", device});
        test_volumes::forgetImage(image);
    });
    if (mounted.exitStatus != 0)
        GTEST_SKIP() << "this kernel cannot mount ext4: " << mounted.output.toStdString();

    const auto list = platform::MountedVolumeList::shared();
    const auto volumes = list->mountedVolumes();
    ASSERT_TRUE(volumes);
    const auto mount = std::find_if(volumes->cbegin(), volumes->cend(), [&](const platform::VolumeMount& m) { return m.path == point; });
    ASSERT_NE(mount, volumes->cend());
    EXPECT_NE(mount->deviceNumber, 0u);

    for (int read = 0; read < 2; ++read) { // the first read from the device, the second from what was kept
        SCOPED_TRACE(read);
        const auto values = list->resourceValues(*mount);
        ASSERT_TRUE(values);
        EXPECT_EQ(values->name, "BLKERNEL");
        EXPECT_EQ(values->formatDescription, "ext4");
        EXPECT_EQ(values->isEjectable, true);
        EXPECT_EQ(values->isDevicePresent, true);
    }
    // The label came from the mounted file system, without its UUID; a volume's UUID (what
    // its settings are kept under) is still read from the device when asked for.
    const ToolRun blkid = runTool(QStringLiteral("/usr/sbin/blkid"), {"-s", "UUID", "-o", "value", device});
    ASSERT_EQ(blkid.exitStatus, 0) << blkid.output.toStdString();
    EXPECT_EQ(list->volumeUUID(point), blkid.output.trimmed());
}

} // namespace
