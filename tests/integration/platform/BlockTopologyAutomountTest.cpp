#include "support/LoopVolume.h"

#include "platform/BlockTopology.h"
#include "platform/MountTable.h"
#include "platform/linux/MountInfoReader.h"
#include "platform/linux/SysfsBlockTopology.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// The machine's mount table as a crafted file says, read by the real reader.
class CraftedMountTable final : public platform::MountTable {
public:
    explicit CraftedMountTable(QString path) : m_path(std::move(path)) {}
    QList<platform::MountEntry> entries() const override
    {
        return platform::readMountInfo(m_path).value_or(QList<platform::MountEntry>{});
    }
    std::optional<platform::FileSystemStats> stats(const QString&) const override { return std::nullopt; }

private:
    QString m_path;
};

QString deviceNumberOf(const LoopVolume& volume)
{
    struct stat info {};
    ::stat(QFile::encodeName(volume.devicePath()).constData(), &info);
    return QStringLiteral("%1:%2").arg(major(info.st_rdev)).arg(minor(info.st_rdev));
}

} // namespace

// An automounted system folder that was not triggered yet (an autofs entry, nothing on it)
// is traced through the file-system table: the disk it will mount is the system's, and every
// other drive stays safe. Only what truly cannot be traced makes the topology incomplete.
TEST(BlockTopologyAutomount, AnUntriggeredAutomountIsTracedToItsConfiguredDevice)
{
    SKIP_WITHOUT_REAL_DEVICES();
    QString error;
    auto root = LoopVolume::create(LoopVolume::Kind::exfat, QStringLiteral("ROOT"), 16, &error);
    auto boot = LoopVolume::create(LoopVolume::Kind::exfat, QStringLiteral("BOOT"), 16, &error);
    auto stick = LoopVolume::create(LoopVolume::Kind::exfat, QStringLiteral("STICK"), 16, &error);
    ASSERT_TRUE(root && boot && stick) << error.toStdString();
    QTemporaryDir folder;
    const QString mountinfo = folder.filePath(QStringLiteral("mountinfo"));
    const QString fstab = folder.filePath(QStringLiteral("fstab"));
    const auto write = [](const QString& path, const QString& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    };
    const QString rootLine = QStringLiteral("1 0 %1 / / rw,relatime - ext4 %2 rw\n").arg(deviceNumberOf(*root), root->devicePath());
    const QString bootAutofs = QStringLiteral("30 1 0:40 / /boot rw,relatime - autofs systemd-1 rw,fd=50\n");
    const QString homeAutofs = QStringLiteral("31 1 0:41 / /home rw,relatime - autofs systemd-1 rw,fd=51\n");
    write(fstab, QStringLiteral("# the system's table\n%1 /boot ext4 defaults,x-systemd.automount 0 2\n").arg(boot->devicePath()));
    platform::MountTable::install(std::make_shared<CraftedMountTable>(mountinfo));
    struct Restore {
        ~Restore() { platform::MountTable::install(nullptr); }
    } restore;
    const auto topology = [&] { return platform::makeSysfsBlockTopologySource(fstab)->topology(); };

    // /boot not triggered yet: its configured device is the system's.
    write(mountinfo, rootLine + bootAutofs);
    auto traced = topology();
    EXPECT_TRUE(traced.isComplete);
    EXPECT_TRUE(traced.systemDevices.contains(root->kernelName())) << traced.systemDevices.join(' ').toStdString();
    EXPECT_TRUE(traced.systemDevices.contains(boot->kernelName())) << traced.systemDevices.join(' ').toStdString();
    EXPECT_TRUE(platform::isOnSystemDisk(traced, boot->kernelName()));
    EXPECT_FALSE(platform::isOnSystemDisk(traced, stick->kernelName())) << "an unrelated drive stays safe";

    // Triggered: the mount stacked on the automount point is what counts.
    write(mountinfo, rootLine + bootAutofs
                         + QStringLiteral("32 30 %1 / /boot rw,relatime - ext4 %2 rw\n").arg(deviceNumberOf(*stick), stick->devicePath()));
    traced = topology();
    EXPECT_TRUE(traced.isComplete);
    EXPECT_TRUE(platform::isOnSystemDisk(traced, stick->kernelName()));

    // /home automounted with nothing in the table: that one cannot be traced, so nothing is
    // shown to be apart from the system.
    write(mountinfo, rootLine + bootAutofs + homeAutofs);
    traced = topology();
    EXPECT_FALSE(traced.isComplete);
    EXPECT_TRUE(platform::isOnSystemDisk(traced, stick->kernelName()));
}
