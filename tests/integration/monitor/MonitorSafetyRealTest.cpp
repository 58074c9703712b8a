#include "ReadWriteEjectRealFixture.h"

#include "platform/linux/LinuxDeviceEjector.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

// What the monitor's roads do to a drive that a careless or unlucky user meets: a second
// drive mounted over the folder of the first, a drive pulled without an eject, the folders
// mounts leave behind.
class MonitorSafetyRealTest : public ReadWriteEjectRealFixture {
protected:
    QString inVolumesFolder(const QString& name)
    {
        const QString path = platform::volumesFolder() + QLatin1Char('/') + name + QLatin1Char('-') + suffix;
        foldersToRemove.append(path);
        return path;
    }
};

// Eject of the first drive after a second one came over its folder: "umount <path>" would
// take the second. The eject refuses, and the second stays mounted.
TEST_F(MonitorSafetyRealTest, EjectNeverTakesTheDriveMountedOverTheFolder)
{
    SKIP_WITHOUT_REAL_DEVICES();
    LoopVolume* under = makeVolume(LoopVolume::Kind::exfat, QStringLiteral("UNDER"));
    LoopVolume* over = makeVolume(LoopVolume::Kind::exfat, QStringLiteral("OVER"));
    ASSERT_TRUE(under && over);
    const QString path = mountAt(under, QStringLiteral("SAME"));
    startMonitor();
    ASSERT_TRUE(waitUntil([&] { return listedAt(path).has_value(); }));
    const DiskVolume first = *listedAt(path);
    ASSERT_EQ(first.bsdName, under->kernelName());
    QString error;
    ASSERT_TRUE(over->mount(path, false, &error)) << error.toStdString();

    finish(monitor->ejectVolume(first, false));

    EXPECT_EQ(over->currentMountPoints(), QStringList{path}) << "the drive on top is not the one ejected";
    EXPECT_EQ(under->currentMountPoints(), QStringList{path});
    over->unmountAll();
}

// A drive pulled without an eject: its device is gone, no event comes, and the mount only
// fails. The watchdog notices, takes the dead mount off and removes its empty folder. The
// pull is the node vanishing from /dev, as on unplugging; it is put back afterwards.
TEST_F(MonitorSafetyRealTest, APulledExfatDriveIsNoticedAndItsMountCleanedUp)
{
    SKIP_WITHOUT_REAL_DEVICES();
    LoopVolume* stick = makeVolume(LoopVolume::Kind::exfat, QStringLiteral("PULL"));
    ASSERT_TRUE(stick);
    const QString path = inVolumesFolder(QStringLiteral("PULL"));
    QString error;
    ASSERT_TRUE(stick->mount(path, false, &error)) << error.toStdString();
    startMonitor();
    ASSERT_TRUE(waitUntil([&] { return listedAt(path).has_value(); }));

    struct stat node {};
    ASSERT_EQ(::stat(QFile::encodeName(stick->devicePath()).constData(), &node), 0);
    const QString hidden = QStringLiteral("/dev/.brindleaf-pulled-") + stick->kernelName();
    ASSERT_EQ(::rename(QFile::encodeName(stick->devicePath()).constData(), QFile::encodeName(hidden).constData()), 0);
    struct PutBack {
        QString from, to;
        ~PutBack() { ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()); }
    } putBack{hidden, stick->devicePath()};

    EXPECT_TRUE(waitUntil([&] { return !listedAt(path).has_value(); }, 10000)) << "still listed";
    EXPECT_TRUE(waitUntil([&] { return !platform::MountTable::shared()->entryAt(path).has_value(); }, 10000))
        << "the dead mount stays";
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(path); }, 5000)) << "its empty folder stays";
}

// The desktop's eject without UDisks2: the folder made for the drive goes with it.
TEST_F(MonitorSafetyRealTest, TheToolsEjectRemovesTheEmptyMountFolder)
{
    SKIP_WITHOUT_REAL_DEVICES();
    LoopVolume* stick = makeVolume(LoopVolume::Kind::exfat, QStringLiteral("FOLDER"));
    ASSERT_TRUE(stick);
    const QString path = inVolumesFolder(QStringLiteral("FOLDER"));
    QString error;
    ASSERT_TRUE(stick->mount(path, false, &error)) << error.toStdString();

    platform::LinuxDeviceEjector ejector(platform::LinuxDeviceEjector::UDisksUse::never);
    EXPECT_TRUE(ejector.unmountAndEjectDevice(path));

    EXPECT_TRUE(stick->currentMountPoints().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path)) << "an empty folder is left in the volumes folder";
}
