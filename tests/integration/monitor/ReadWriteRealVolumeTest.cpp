#include "ReadWriteEjectRealFixture.h"

#include "core/settings/AppSettings.h"

namespace {

class ReadWriteRealVolumeTest : public ReadWriteEjectRealFixture {};

} // namespace

TEST_F(ReadWriteRealVolumeTest, AnNTFSDriveGoesReadWriteAndBackThroughTheMonitor)
{
    SKIP_WITHOUT_REAL_DEVICES();
    const QString label = QStringLiteral("BLRW") + suffix;
    LoopVolume* ntfs = makeVolume(LoopVolume::Kind::ntfs, label);
    ASSERT_TRUE(ntfs);
    const QString path = mountAt(ntfs, QStringLiteral("WIN"), true);
    // The disk utility mounts it read-only again in the volumes folder, under its label.
    foldersToRemove.append(platform::volumesFolder() + QLatin1Char('/') + label);
    startMonitor();
    ASSERT_TRUE(waitUntil([&] { return listedAt(path).has_value(); }));
    const DiskVolume before = *listedAt(path);
    ASSERT_EQ(before.fileSystem, FileSystemFormat::ntfs);
    ASSERT_EQ(before.mountState, VolumeMountState::mountedReadOnly);

    finish(monitor->toggleReadWriteMode(before));

    EXPECT_EQ(toasts.value(0), "\"" + label + "\" mounted in full NTFS Read/Write mode");
    EXPECT_EQ(mountsOf(*ntfs), (QList<std::pair<QString, bool>>{{path, false}}));
    ASSERT_TRUE(listedAt(path));
    EXPECT_EQ(listedAt(path)->mountState, VolumeMountState::mountedReadWrite);
    EXPECT_EQ(monitor->catalogue().customNTFSBSDByMountPath().value(path), ntfs->kernelName());
    const QString uuid = runTool(QStringLiteral("/usr/sbin/blkid"), {"-s", "UUID", "-o", "value", ntfs->devicePath()}).output;
    EXPECT_EQ(AppSettings::shared().trustedAutoMountVolumeKeys(), QSet<QString>{"uuid:" + uuid});
    EXPECT_FALSE(monitor->isBusyVolumeID());
    ASSERT_TRUE(writeFile(path + "/report.txt", "written while read/write\n"));

    // The user's switch back. Automatic read/write is on and the key is trusted now, yet the
    // system's read-only mount that the switch makes must stay read-only.
    ASSERT_TRUE(AppSettings::shared().autoMountNTFSReadWrite());
    toasts.clear();
    finish(monitor->toggleReadWriteMode(*listedAt(path)));

    EXPECT_EQ(toasts.value(0), "\"" + label + "\" switched to Read-Only mode");
    const auto mounts = mountsOf(*ntfs);
    ASSERT_EQ(mounts.size(), 1);
    EXPECT_TRUE(mounts.first().second) << "mounted read-only at " << mounts.first().first.toStdString();
    EXPECT_EQ(readFile(mounts.first().first + "/report.txt"), "written while read/write\n");
    waitUntil([] { return false; }, 1000); // time for a wrongly started automatic mount to show
    EXPECT_EQ(mountsOf(*ntfs).size(), 1);
    EXPECT_TRUE(mountsOf(*ntfs).value(0).second);
    EXPECT_FALSE(monitor->isBusyVolumeID());
    EXPECT_EQ(workspace->openedFolders, QStringList{path}) << "only the read/write mount opens a folder";
}
