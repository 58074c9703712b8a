/*
 * Mounts and detaches loop devices and checks what the disk monitor, the system's volume list and
 * the volume events report. The monitor tests create the monitor before the first mount and then
 * only wait, so changes must reach it through events and not through a refresh by hand. Two other
 * tests query the volume list and the event source directly, without a monitor. The fixture owns
 * the volumes and their mount folders and takes them down in the reverse order of use.
 */
#include "support/LoopVolume.h"
#include "support/WaitUntil.h"
#include "support/PlatformFixture.h"

#include "monitor/DiskMonitorService.h"
#include "platform/MountedVolumeList.h"
#include "platform/VolumeEvents.h"
#include "platform/VolumePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>

namespace {

// Real images on loop devices, mounted with their FUSE drivers in the volumes folder, seen
// through the system's volume list and mount events.
class MonitorRealDevicesTest : public PlatformFixture {
protected:
    // Returns early without loop devices; the tests then skip themselves, and TearDown finds
    // nothing of its own to remove.
    void SetUp() override
    {
        PlatformFixture::SetUp();
        if (LoopVolume::unavailableReason())
            return;
        // Unique folder names, so a run never meets a mount left by another.
        suffix = QString::number(QCoreApplication::applicationPid());
        // Noted before the first mount can create the folder, so TearDown removes it only if this
        // test brought it into being.
        createdVolumesFolder = !QFileInfo::exists(platform::volumesFolder());
    }

    void TearDown() override
    {
        // The monitor goes first so that it does not react to the unmounts below. The volumes go
        // before their folders, because a folder that is still a mount point cannot be removed.
        monitor.reset();
        for (auto& volume : volumes)
            volume.reset(); // unmounts and detaches
        for (const QString& path : mountPoints)
            QDir().rmdir(path);
        if (createdVolumesFolder)
            QDir().rmdir(platform::volumesFolder());
        PlatformFixture::TearDown();
    }

    // The fixture keeps ownership; the returned pointer stays valid when the vector grows, since
    // only the unique_ptr moves. If creation fails, a null entry is stored and null is returned,
    // which the tests assert on.
    LoopVolume* makeVolume(LoopVolume::Kind kind, const QString& label)
    {
        QString error;
        auto volume = LoopVolume::create(kind, label, 64, &error);
        EXPECT_TRUE(volume) << error.toStdString();
        volumes.push_back(std::move(volume));
        return volumes.back().get();
    }

    // Adds the process id to the folder name: "BLMOVEA" in process 4711 becomes "BLMOVEA-4711".
    // The path is recorded before mounting, so the folder is removed even if the mount fails.
    QString mountInVolumesFolder(LoopVolume* volume, const QString& folderName)
    {
        const QString path = platform::volumesFolder() + "/" + folderName + "-" + suffix;
        mountPoints.append(path);
        QString error;
        EXPECT_TRUE(volume->mount(path, false, &error)) << error.toStdString();
        return path;
    }

    // Gives null when nothing is listed at the path. The pointer leads to the monitor's own
    // record, so tests look it up again after each wait instead of keeping it. The monitor must
    // have been created.
    const DiskVolume* listedAt(const QString& path) const
    {
        for (const auto& volume : monitor->volumes())
            if (volume.mountPoint == path)
                return &volume;
        return nullptr;
    }

    QString suffix;
    bool createdVolumesFolder = false;
    std::vector<std::unique_ptr<LoopVolume>> volumes;
    QStringList mountPoints;
    std::unique_ptr<DiskMonitorService> monitor;
};

TEST_F(MonitorRealDevicesTest, MountedVolumesAppearAfterTheMountEventAndGoWhenDetached)
{
    SKIP_WITHOUT_REAL_DEVICES();
    LoopVolume* exfat = makeVolume(LoopVolume::Kind::exfat, "BLEXFAT");
    LoopVolume* ntfs = makeVolume(LoopVolume::Kind::ntfs, "BLNTFS");
    ASSERT_TRUE(exfat && ntfs);

    // Created before the mounts, so its first scan cannot already contain them.
    monitor = std::make_unique<DiskMonitorService>();
    const QString exfatPath = mountInVolumesFolder(exfat, "BLEXFAT");
    const QString ntfsPath = mountInVolumesFolder(ntfs, "BLNTFS");

    // No refresh by hand: the mount events bring them in.
    ASSERT_TRUE(waitUntil([&] { return listedAt(exfatPath) && listedAt(ntfsPath); }));

    const struct {
        QString path;
        LoopVolume* device;
        QString label;
        FileSystemFormat format;
    } expectations[] = {
        {exfatPath, exfat, "BLEXFAT", FileSystemFormat::exfat},
        {ntfsPath, ntfs, "BLNTFS", FileSystemFormat::ntfs},
    };
    for (const auto& e : expectations) {
        SCOPED_TRACE(e.path.toStdString());
        const DiskVolume& v = *listedAt(e.path);
        // The id is made of the kernel name and the label: a volume "BLNTFS" on loop3 has the id
        // "phys-loop3-BLNTFS".
        EXPECT_EQ(v.id(), "phys-" + e.device->kernelName() + "-" + e.label);
        EXPECT_EQ(v.bsdName, e.device->kernelName());
        EXPECT_EQ(v.name, e.label);
        EXPECT_EQ(v.fileSystem, e.format);
        EXPECT_TRUE(v.isExternal); // loop devices are unplugged like USB drives
        EXPECT_FALSE(v.isNetworkShare);
        EXPECT_EQ(v.connectionBus, "USB / Thunderbolt");
        EXPECT_EQ(v.mountState, VolumeMountState::mountedReadWrite);
        EXPECT_EQ(v.totalBytes, 1000000000); // a 64 MiB image is raised to the floor
        EXPECT_GT(v.freeBytes, 0);
        // The free space is not raised like the total: it stays within the image's real 67,108,864
        // bytes.
        EXPECT_LE(v.freeBytes, 64 * 1024 * 1024);
        EXPECT_FALSE(v.hasDirtyBit);
    }
    // This map holds NTFS mounts only, from mount path to kernel name, so the exFAT path must be
    // missing from it.
    EXPECT_EQ(monitor->catalogue().customNTFSBSDByMountPath().value(ntfsPath), ntfs->kernelName());
    EXPECT_FALSE(monitor->catalogue().customNTFSBSDByMountPath().contains(exfatPath));

    // Detached one at a time, to show that losing one volume leaves the other listed and clears
    // the NTFS entry.
    ntfs->detach();
    ASSERT_TRUE(waitUntil([&] { return !listedAt(ntfsPath); }));
    EXPECT_TRUE(listedAt(exfatPath));
    EXPECT_FALSE(monitor->catalogue().customNTFSBSDByMountPath().contains(ntfsPath));

    exfat->detach();
    ASSERT_TRUE(waitUntil([&] { return !listedAt(exfatPath); }));
}

// Relabels the volume between two mounts at the same path. A record kept by path alone would still
// show the old name.
TEST_F(MonitorRealDevicesTest, ARelabelledVolumeMountedAgainShowsItsNewName)
{
    SKIP_WITHOUT_REAL_DEVICES();
    LoopVolume* exfat = makeVolume(LoopVolume::Kind::exfat, "BLOLDNAME");
    ASSERT_TRUE(exfat);
    monitor = std::make_unique<DiskMonitorService>();
    const QString path = mountInVolumesFolder(exfat, "BLRELABEL");
    ASSERT_TRUE(waitUntil([&] { return listedAt(path) && listedAt(path)->name == "BLOLDNAME"; }));

    exfat->unmountAll();
    // The old record must be gone first; otherwise the wait after the second mount could be met by
    // it at once.
    ASSERT_TRUE(waitUntil([&] { return !listedAt(path); }));
    ASSERT_EQ(runTool("/usr/sbin/exfatlabel", {exfat->devicePath(), "BLNEWNAME"}).exitStatus, 0);
    QString error;
    ASSERT_TRUE(exfat->mount(path, false, &error)) << error.toStdString();

    ASSERT_TRUE(waitUntil([&] { return listedAt(path) != nullptr; }));
    EXPECT_EQ(listedAt(path)->name, "BLNEWNAME");
    EXPECT_EQ(listedAt(path)->id(), "phys-" + exfat->kernelName() + "-BLNEWNAME");
}

// Compares the list's answers with what the test knows about the device it made, with no monitor
// in between.
TEST_F(MonitorRealDevicesTest, SystemVolumeListReadsLabelTypeBusAndUUIDFromTheDevice)
{
    SKIP_WITHOUT_REAL_DEVICES();
    LoopVolume* exfat = makeVolume(LoopVolume::Kind::exfat, "BLVALUES");
    ASSERT_TRUE(exfat);
    const QString exfatPath = mountInVolumesFolder(exfat, "BLVALUES");
    const auto list = platform::MountedVolumeList::shared();

    const auto mounts = list->mountedVolumes();
    ASSERT_TRUE(mounts);
    std::optional<platform::VolumeMount> exfatMount;
    // Goes through all mounts, to pick out this one and to check that the kernel's /proc and /sys
    // mounts are left out.
    for (const auto& mount : *mounts) {
        if (mount.path == exfatPath)
            exfatMount = mount;
        EXPECT_FALSE(mount.path.startsWith("/proc") || mount.path.startsWith("/sys")) << mount.path.toStdString();
    }
    ASSERT_TRUE(exfatMount);
    EXPECT_EQ(exfatMount->source, exfat->devicePath());
    EXPECT_TRUE(exfatMount->isLocal);

    const auto values = list->resourceValues(*exfatMount);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->name, "BLVALUES");
    EXPECT_EQ(values->formatDescription, "ExFAT");
    EXPECT_EQ(values->isEjectable, true);
    EXPECT_EQ(values->isInternal, false);
    EXPECT_EQ(values->isLocal, true);
    EXPECT_EQ(values->isReadOnly, false);
    EXPECT_EQ(values->isDevicePresent, true);
    // The file system's own structures take a little of the 64 MiB, hence a lower bound of 60 MiB.
    // The size is the real one here, without the monitor's floor.
    EXPECT_GT(values->totalCapacity.value_or(0), 60 * 1024 * 1024);
    // blkid reads the UUID straight from the device, which gives a value to compare that does not
    // come from the list.
    const QString uuid = runTool("/usr/sbin/blkid", {"-s", "UUID", "-o", "value", exfat->devicePath()}).output;
    EXPECT_FALSE(uuid.isEmpty());
    EXPECT_EQ(list->volumeUUID(exfatPath), uuid);

    EXPECT_TRUE(list->isDevicePresent(exfat->kernelName()));
    const QString name = exfat->kernelName();
    exfat->detach();
    // Checked without waiting, so presence must be looked up at the time of the call and not
    // depend on an event.
    EXPECT_FALSE(list->isDevicePresent(name));
}

TEST_F(MonitorRealDevicesTest, EventsNameTheMountPathAndTheDetachedDevice)
{
    SKIP_WITHOUT_REAL_DEVICES();
    LoopVolume* exfat = makeVolume(LoopVolume::Kind::exfat, "BLEVENTS");
    ASSERT_TRUE(exfat);
    const auto events = platform::VolumeEvents::shared();
    // The spies are connected before the mount, since a spy misses signals sent before it exists.
    QSignalSpy mounted(events.get(), &platform::VolumeEvents::didMount);
    QSignalSpy unmounted(events.get(), &platform::VolumeEvents::didUnmount);
    QSignalSpy gone(events.get(), &platform::VolumeEvents::diskDisappeared);

    // Events of earlier tests may still be on their way; look for this mount's own.
    const auto named = [](const QSignalSpy& spy, const QString& value) {
        for (const auto& arguments : spy)
            if (arguments.at(0).toString() == value)
                return true;
        return false;
    };
    const QString path = mountInVolumesFolder(exfat, "BLEVENTS");
    EXPECT_TRUE(waitUntil([&] { return named(mounted, path); })) << "no mount event for " << path.toStdString();

    // Copied before the detach, as it is needed afterwards to recognise the event.
    const QString name = exfat->kernelName();
    exfat->detach();
    EXPECT_TRUE(waitUntil([&] { return named(unmounted, path); })) << "no unmount event for " << path.toStdString();
    EXPECT_TRUE(waitUntil([&] { return named(gone, name); })) << "no disk-disappeared event for " << name.toStdString();
}

TEST_F(MonitorRealDevicesTest, AMountAtAnotherPathBetweenTwoReadsIsStillSeen)
{
    SKIP_WITHOUT_REAL_DEVICES();
    LoopVolume* exfat = makeVolume(LoopVolume::Kind::exfat, "BLMOVE");
    ASSERT_TRUE(exfat);
    monitor = std::make_unique<DiskMonitorService>();
    const QString first = mountInVolumesFolder(exfat, "BLMOVEA");
    ASSERT_TRUE(waitUntil([&] { return listedAt(first) != nullptr; }));

    // Unmounted and mounted elsewhere before the event loop runs: the kernel tends to give
    // the new mount the id the old one had.
    exfat->unmountAll();
    const QString second = mountInVolumesFolder(exfat, "BLMOVEB");

    // Both conditions must hold together: the new path listed and the old one gone. A comparison
    // by mount id alone could take the two mounts for one and keep the old path.
    EXPECT_TRUE(waitUntil([&] { return listedAt(second) && !listedAt(first); }));
}

} // namespace
