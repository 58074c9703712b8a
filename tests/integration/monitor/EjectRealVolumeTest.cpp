#include "ReadWriteEjectRealFixture.h"

using Banner = NotchHUDContent::StatusBanner;

namespace {

class EjectRealVolumeTest : public ReadWriteEjectRealFixture {
protected:
    void TearDown() override
    {
        for (const auto& [folder, device] : checks) {
            runTool(QStringLiteral("/usr/bin/umount"), {folder});
            runTool(QStringLiteral("/usr/sbin/losetup"), {QStringLiteral("-d"), device});
        }
        ReadWriteEjectRealFixture::TearDown();
    }

    // The eject let go of the loop device: once the file system's driver has closed it
    // (a moment after the unmount) it no longer holds the image. Other tests may attach
    // their own images to that device right away, so the volume's record of the device is
    // given up here: its clean-up must not unmount or detach what may now be theirs. What
    // is left to clean is the image file.
    void forgetEjectedDevice(LoopVolume* volume)
    {
        const bool letGo = waitUntil([&] { return !holdsImage(*volume); }, 5000);
        EXPECT_TRUE(letGo) << "the device still holds the image: "
                           << runTool(QStringLiteral("/usr/sbin/losetup"), {"-l", volume->devicePath()}).output.toStdString()
                           << "\n" << runTool(QStringLiteral("/usr/bin/lsof"), {"-n", volume->devicePath()}).output.toStdString();
        if (!letGo)
            return; // still ours: its own clean-up detaches it
        imagesToRemove.append(volume->imagePath());
        for (auto& owned : volumes)
            if (owned.get() == volume)
                (void)owned.release();
    }

    // Attaches the image read-only on a device of its own and mounts it, to look at what
    // the drive holds now as the next computer would.
    QString attachAgainReadOnly(const QString& image, const QString& folderName)
    {
        const auto attached =
            runTool(QStringLiteral("/usr/sbin/losetup"), {"--find", "--show", "--read-only", image});
        if (attached.exitStatus != 0) {
            ADD_FAILURE() << "cannot attach the image again: " << attached.output.toStdString();
            return {};
        }
        const QString folder = work.path() + QLatin1Char('/') + folderName;
        QDir().mkpath(folder);
        checks.append({folder, attached.output});
        const auto mounted = runTool(QStringLiteral("/usr/sbin/mount.exfat-fuse"), {"-o", "ro", attached.output, folder});
        EXPECT_EQ(mounted.exitStatus, 0) << mounted.output.toStdString();
        return folder;
    }

    static bool holdsImage(const LoopVolume& volume)
    {
        const auto backing = runTool(QStringLiteral("/usr/sbin/losetup"), {"-n", "-O", "BACK-FILE", volume.devicePath()});
        return backing.exitStatus == 0 && backing.output.contains(volume.imagePath());
    }

    static bool isMountPoint(const QString& path) { return platform::MountTable::shared()->entryAt(path).has_value(); }

    QList<std::pair<QString, QString>> checks; // folder, device
    QStringList imagesToRemove;

private:
    struct RemoveImages {
        QStringList* images;
        ~RemoveImages()
        {
            for (const auto& image : *images)
                QFile::remove(image);
        }
    } m_removeImages{&imagesToRemove};
};

} // namespace

TEST_F(EjectRealVolumeTest, AWritableExfatDriveLosesItsLeftoversKeepsItsDataAndGoes)
{
    SKIP_WITHOUT_REAL_DEVICES();
    const QString label = QStringLiteral("BLEJ") + suffix;
    LoopVolume* exfat = makeVolume(LoopVolume::Kind::exfat, label);
    ASSERT_TRUE(exfat);
    const QString path = mountAt(exfat, QStringLiteral("CAM"));
    ASSERT_TRUE(QDir().mkpath(path + "/DCIM") && QDir().mkpath(path + "/.Trashes/501"));
    ASSERT_TRUE(writeFile(path + "/DCIM/photo.jpg", "the picture itself\n"));
    for (const char* leftover : {"/.DS_Store", "/._photo.jpg", "/DCIM/._photo.jpg", "/.Trashes/501/old.jpg"})
        ASSERT_TRUE(writeFile(path + QLatin1String(leftover), "x"));
    startMonitor();
    ASSERT_TRUE(waitUntil([&] { return listedAt(path) && listedAt(path)->ghostFilesCount > 0; }));
    const DiskVolume volume = *listedAt(path);
    ASSERT_EQ(volume.mountState, VolumeMountState::mountedReadWrite);

    finish(monitor->ejectVolume(volume, true));

    // .DS_Store, ._photo.jpg and .Trashes at the root, ._photo.jpg in DCIM.
    EXPECT_EQ(toasts.value(0), "Auto-cleaned 4 ghost files and safely ejected \"" + label + "\"");
    const auto banners = [&] {
        QList<Banner> list;
        for (const auto& content : hudContents)
            if (const auto* banner = content.as<Banner>())
                list.append(*banner);
        return list;
    }();
    ASSERT_EQ(banners.size(), 1);
    EXPECT_EQ(banners.first().eventLabel, "Clean Eject Completed");
    EXPECT_FALSE(isMountPoint(path));
    EXPECT_FALSE(listedAt(path));
    EXPECT_FALSE(monitor->isBusyVolumeID());

    const QString image = exfat->imagePath();
    forgetEjectedDevice(exfat);
    const QString again = attachAgainReadOnly(image, QStringLiteral("CAM-again"));
    ASSERT_FALSE(again.isEmpty());
    EXPECT_EQ(readFile(again + "/DCIM/photo.jpg"), "the picture itself\n");
    for (const char* leftover : {"/.DS_Store", "/._photo.jpg", "/DCIM/._photo.jpg", "/.Trashes"})
        EXPECT_FALSE(QFileInfo::exists(again + QLatin1String(leftover))) << leftover;
}

TEST_F(EjectRealVolumeTest, AVolumeInUseNamesItsBlockerAndForceReleaseEndsItAndEjects)
{
    SKIP_WITHOUT_REAL_DEVICES();
    const QString label = QStringLiteral("BLBUSY") + suffix.right(4);
    LoopVolume* exfat = makeVolume(LoopVolume::Kind::exfat, label);
    ASSERT_TRUE(exfat);
    const QString path = mountAt(exfat, QStringLiteral("BUSY"));
    ASSERT_TRUE(QDir().mkpath(path + "/work"));
    ASSERT_TRUE(writeFile(path + "/work/draft.txt", "kept through it all\n"));
    QProcess& holder = holdWorkingDirectory(path + "/work");
    startMonitor();
    ASSERT_TRUE(waitUntil([&] { return listedAt(path).has_value(); }));

    finish(monitor->ejectVolume(*listedAt(path), false));

    EXPECT_EQ(toasts.value(0), "\"" + label + "\" is in use by sleep") << toasts.join(" / ").toStdString();
    ASSERT_TRUE(listedAt(path));
    const auto blocker = listedAt(path)->blockingProcess;
    ASSERT_TRUE(blocker);
    EXPECT_EQ(blocker->pid, holder.processId());
    EXPECT_EQ(blocker->appName, "sleep");
    EXPECT_EQ(holder.state(), QProcess::Running);
    // The failed attempts left a healthy mount behind, not a FUSE file system cut off from
    // its driver: the files still read.
    EXPECT_TRUE(isMountPoint(path));
    EXPECT_EQ(readFile(path + "/work/draft.txt"), "kept through it all\n");
    EXPECT_FALSE(monitor->isBusyVolumeID());

    toasts.clear();
    finish(monitor->forceReleaseAndEject(*listedAt(path)));

    EXPECT_TRUE(waitUntil([&] { return holder.state() == QProcess::NotRunning; }, 5000)) << "the holder was ended";
    EXPECT_EQ(toasts.value(0), "Closed \"sleep\" and safely ejected \"" + label + "\"");
    EXPECT_FALSE(isMountPoint(path));
    EXPECT_FALSE(monitor->isBusyVolumeID());

    const QString image = exfat->imagePath();
    forgetEjectedDevice(exfat);
    const QString again = attachAgainReadOnly(image, QStringLiteral("BUSY-again"));
    ASSERT_FALSE(again.isEmpty());
    EXPECT_EQ(readFile(again + "/work/draft.txt"), "kept through it all\n");
}
