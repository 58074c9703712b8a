#include "support/LoopVolume.h"
#include "support/TestVolumeConfinement.h"

#include "platform/MountedVolumeList.h"
#include "platform/linux/MountInfoReader.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>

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

// An ext4 image of the test, on a loop device, mounted in the test's folder; everything is
// undone when it goes.
class KernelVolume {
public:
    explicit KernelVolume(QString folder) : m_folder(std::move(folder)) {}
    ~KernelVolume() { takeDown(); }

    // Makes an image labelled label, attaches it (to the given loop device when one is named)
    // and mounts it with the given options. Returns what went wrong.
    std::optional<QString> setUp(const QString& label, const QString& options, const QString& loopDevice = {})
    {
        m_image = m_folder + QStringLiteral("/") + label + QStringLiteral(".img");
        {
            QFile file(m_image);
            if (!file.open(QIODevice::WriteOnly) || !file.resize(8 * 1024 * 1024))
                return QStringLiteral("cannot make the image");
        }
        test_volumes::rememberImage(m_image);
        if (runTool(QStringLiteral("/usr/sbin/mkfs.ext4"), {"-q", "-F", "-L", label, m_image}).exitStatus != 0)
            return QStringLiteral("mkfs.ext4 failed");
        const ToolRun attach = loopDevice.isEmpty()
                                   ? runTool(QStringLiteral("/usr/sbin/losetup"), {"-f", "--show", m_image})
                                   : runTool(QStringLiteral("/usr/sbin/losetup"), {loopDevice, m_image});
        if (attach.exitStatus != 0)
            return QStringLiteral("losetup: ") + attach.output;
        m_device = loopDevice.isEmpty() ? attach.output.trimmed() : loopDevice;
        m_point = QDir::cleanPath(m_folder + QStringLiteral("/point"));
        QDir().mkpath(m_point);
        const ToolRun mounted = runTool(QStringLiteral("/usr/bin/mount"), {"-t", "ext4", "-o", options, m_device, m_point});
        if (mounted.exitStatus != 0)
            return QStringLiteral("this kernel cannot mount ext4: ") + mounted.output;
        m_mounted = true;
        return std::nullopt;
    }

    // Something may still be reading the volume (a running copy of the program measuring it):
    // as the test volumes do, it is then detached lazily, so no mount of the test stays behind.
    void takeDown()
    {
        if (m_mounted && runTool(QStringLiteral("/usr/bin/umount"), {m_point}).exitStatus != 0)
            runTool(QStringLiteral("/usr/bin/umount"), {QStringLiteral("-l"), m_point});
        m_mounted = false;
        if (!m_device.isEmpty())
            runTool(QStringLiteral("/usr/sbin/losetup"), {"-d", m_device});
        m_device.clear();
        if (!m_image.isEmpty())
            test_volumes::forgetImage(m_image);
        m_image.clear();
    }

    const QString& device() const { return m_device; }
    const QString& point() const { return m_point; }

    // The mount as the system's list gives it, read from the mount table now.
    std::optional<platform::VolumeMount> listedMount() const
    {
        const auto volumes = platform::MountedVolumeList::shared()->mountedVolumes();
        if (!volumes)
            return std::nullopt;
        const auto found = std::find_if(volumes->cbegin(), volumes->cend(), [&](const platform::VolumeMount& m) { return m.path == m_point; });
        return found == volumes->cend() ? std::nullopt : std::optional(*found);
    }

private:
    QString m_folder;
    QString m_image;
    QString m_device;
    QString m_point;
    bool m_mounted = false;
};

// Tests on ext4 volumes of their own, in a folder of their own.
class MountTableFreshnessOnExt4 : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_REAL_DEVICES();
        if (!QFile::exists(QStringLiteral("/usr/sbin/mkfs.ext4")))
            GTEST_SKIP() << "mkfs.ext4 is missing";
    }

    QTemporaryDir folder;
};

std::optional<QString> listedName(const KernelVolume& volume)
{
    const auto mount = volume.listedMount();
    if (!mount)
        return std::nullopt;
    const auto values = platform::MountedVolumeList::shared()->resourceValues(*mount);
    return values ? values->name : std::nullopt;
}

// A kernel file system's mount names its device by number: its values come through that
// number without looking the node up, its label from the mounted file system, and say the
// device is there.
TEST_F(MountTableFreshnessOnExt4, AKernelFileSystemsValuesComeFromItsMountedDevice)
{
    KernelVolume volume(folder.path());
    if (const auto failure = volume.setUp(QStringLiteral("BLKERNEL"), QStringLiteral("rw")))
        GTEST_SKIP() << failure->toStdString();

    const auto list = platform::MountedVolumeList::shared();
    const auto mount = volume.listedMount();
    ASSERT_TRUE(mount);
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
    const ToolRun blkid = runTool(QStringLiteral("/usr/sbin/blkid"), {"-s", "UUID", "-o", "value", volume.device()});
    ASSERT_EQ(blkid.exitStatus, 0) << blkid.output.toStdString();
    EXPECT_EQ(list->volumeUUID(volume.point()), blkid.output.trimmed());
}

// While no mount changes, a kernel file system's device is only checked for writes: a label
// set on the mounted file system still shows once it is written.
TEST_F(MountTableFreshnessOnExt4, ALabelSetOnAMountedKernelFileSystemShowsOnceWritten)
{
    KernelVolume volume(folder.path());
    if (const auto failure = volume.setUp(QStringLiteral("BLBEFORE"), QStringLiteral("rw")))
        GTEST_SKIP() << failure->toStdString();
    ASSERT_EQ(listedName(volume), "BLBEFORE");
    ASSERT_EQ(listedName(volume), "BLBEFORE"); // now from what was kept

    const int fd = ::open(QFile::encodeName(volume.point()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    char label[FSLABEL_MAX] = "BLAFTER";
    const int set = ::ioctl(fd, FS_IOC_SETFSLABEL, label);
    const int synced = ::syncfs(fd); // the journal writes the new superblock
    ::close(fd);
    if (set != 0)
        GTEST_SKIP() << "this kernel cannot set an ext4 label on a mounted file system";
    ASSERT_EQ(synced, 0);
    EXPECT_EQ(listedName(volume), "BLAFTER");
}

// Another medium under the same device number, with no write to tell it apart, is seen: the
// mount table changed, so the medium is checked again.
TEST_F(MountTableFreshnessOnExt4, AnotherImageOnTheSameLoopDeviceShowsItsOwnLabel)
{
    // Read-only and without replaying the journal, neither mount writes to the device.
    const QString unwritten = QStringLiteral("ro,noload");
    QString loopDevice;
    {
        KernelVolume first(folder.path());
        if (const auto failure = first.setUp(QStringLiteral("BLFIRST"), unwritten))
            GTEST_SKIP() << failure->toStdString();
        ASSERT_EQ(listedName(first), "BLFIRST");
        ASSERT_EQ(listedName(first), "BLFIRST"); // now from what was kept
        loopDevice = first.device();
    }
    KernelVolume second(folder.path());
    if (const auto failure = second.setUp(QStringLiteral("BLSECOND"), unwritten, loopDevice))
        GTEST_SKIP() << "the loop device was taken meanwhile: " << failure->toStdString();
    EXPECT_EQ(listedName(second), "BLSECOND");
}

} // namespace
