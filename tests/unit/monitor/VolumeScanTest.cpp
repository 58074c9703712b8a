/*
 * Checks how the disk monitor turns mounted volumes into its list, and what a rescan keeps, drops
 * or waits for. A test first describes its volumes to the fakes, then starts the monitor, which
 * runs the first scan, and reads the records back from the catalogue. That order matters, because
 * a volume changed or hung after the start shows up at the next refreshPhysicalVolumes at the
 * earliest. The table test compares a record as one line of text; the others look at state carried
 * between scans, at volumes that do not answer, at a first scan finished on request, and at the
 * text helpers.
 */
#include "MonitorFixture.h"

#include "platform/VolumePaths.h"

#include <algorithm>

using platform::VolumeResourceValues;

namespace {

// Decimal, so 64 * GB reads 64000000000 in the expected lines. The 64-bit type is needed: the
// shares' 4000 * GB is far beyond 32 bits. One GB is also the floor to which a smaller or missing
// total is raised.
constexpr qint64 GB = 1000000000;

// Removable, local and not internal, which makes the record an external drive. The description,
// not the mount type, decides the file system here: a fuseblk volume described as ExFAT and one
// described as NTFS differ only through this argument.
VolumeResourceValues usbValues(const QString& label, const QString& description)
{
    return {.name = label, .totalCapacity = 64 * GB, .availableCapacity = 10 * GB, .isRemovable = true,
            .isEjectable = true, .isInternal = false, .isLocal = true, .isReadOnly = false,
            .formatDescription = description};
}

// Leaves the name unset, so the record is named after the last part of its mount path. Being
// non-local is enough to make a volume a share, even with a type such as fuse.rclone; the protocol
// then comes from the description, and is SMB when that names none either.
VolumeResourceValues shareValues(std::optional<QString> description = std::nullopt, bool readOnly = false)
{
    return {.totalCapacity = 4000 * GB, .availableCapacity = 1000 * GB, .isRemovable = false, .isEjectable = false,
            .isInternal = false, .isLocal = false, .isReadOnly = readOnly, .formatDescription = description};
}

// One row of the table: the volume handed to the fakes and the text its record must give. The
// label explains the row to a reader; the test neither compares nor prints it.
struct ScanCase {
    const char* label;
    TestVolume volume;
    // id | bsdName | name | file system | mount point | total | free | kind | share | source | bus | state;
    // empty when the volume is left out.
    QString expected;
};

class VolumeScanTableTest : public MonitorFixture, public ::testing::WithParamInterface<ScanCase> {};

// Each row gets a fresh fixture with a single volume, so a wrong field cannot come from a
// neighbouring record. The volume has to be set before startMonitor, whose scan is the one being
// read.
TEST_P(VolumeScanTableTest, ListsTheVolumeWithItsFields)
{
    const ScanCase& c = GetParam();
    setVolumes({c.volume});
    startMonitor();

    const DiskVolume* volume = scannedAt(c.volume.path);
    if (c.expected.isEmpty()) {
        // The streamed text is evaluated only when the comparison fails, and then the pointer is
        // not null, so the dereference does not happen for a volume that was rightly left out.
        EXPECT_EQ(volume, nullptr) << describe(*volume).toStdString();
        return;
    }
    // An ASSERT rather than an EXPECT: it leaves the test at once, so the next line does not
    // dereference null.
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(describe(*volume), c.expected);
}

// A drive's id is phys- with device and name, a share's is net- with the mount path, so a share
// can do without a device. With no name given, /mnt/data is listed as data. TINY shows both
// capacity limits: its total of 500000000 is raised to 1000000000, and its free 1500000000 is then
// cut to that same 1000000000. The location counts too: the fixed disk sda2 is external under
// /run/media/alice but not under /mnt.
const ScanCase scanCases[] = {
    {"root with its internal value missing: internal, read/write, named by its device",
     {.path = "/", .source = "/dev/vda", .type = "ext4",
      .values = {.totalCapacity = 80 * GB, .availableCapacity = 20 * GB, .isLocal = true, .formatDescription = "ext4"},
      .trulyWritable = false},
     "phys-vda-/ | vda | / | Unknown | / | 80000000000 | 20000000000 | not-external | drive | <no source> | Apple Fabric NVMe | rw"},
    {"root without a device of its own gets the placeholder device name",
     {.path = "/", .source = "overlay", .type = "overlay",
      .values = {.name = "System", .totalCapacity = 80 * GB, .availableCapacity = 20 * GB, .isLocal = true}},
     "phys-disk3s1s1-System | disk3s1s1 | System | Unknown | / | 80000000000 | 20000000000 | not-external | drive | <no source> | Apple Fabric NVMe | rw"},
    {"USB stick in the volumes folder, writable",
     {.path = "/media/alice/STICK", .source = "/dev/sdb1", .type = "vfat", .values = usbValues("STICK", "MS-DOS (FAT32)")},
     "phys-sdb1-STICK | sdb1 | STICK | FAT32 | /media/alice/STICK | 64000000000 | 10000000000 | external | drive | <no source> | USB / Thunderbolt | rw"},
    {"USB stick mounted read-only",
     {.path = "/media/alice/STICK", .source = "/dev/sdb1", .type = "exfat", .values = usbValues("STICK", "ExFAT"),
      .trulyWritable = false},
     "phys-sdb1-STICK | sdb1 | STICK | exFAT | /media/alice/STICK | 64000000000 | 10000000000 | external | drive | <no source> | USB / Thunderbolt | ro"},
    {"fixed local disk in the volumes folder counts as external",
     {.path = "/run/media/alice/DATA", .source = "/dev/sda2", .type = "ext4",
      .values = {.name = "DATA", .totalCapacity = 500 * GB, .availableCapacity = 100 * GB, .isRemovable = false,
                 .isEjectable = false, .isInternal = false, .isLocal = true}},
     "phys-sda2-DATA | sda2 | DATA | Unknown | /run/media/alice/DATA | 500000000000 | 100000000000 | external | drive | <no source> | USB / Thunderbolt | rw"},
    {"the same disk elsewhere is neither internal nor external",
     {.path = "/mnt/data", .source = "/dev/sda2", .type = "ext4",
      .values = {.totalCapacity = 500 * GB, .availableCapacity = 100 * GB, .isRemovable = false, .isEjectable = false,
                 .isInternal = false, .isLocal = true},
      .trulyWritable = false},
     "phys-sda2-data | sda2 | data | Unknown | /mnt/data | 500000000000 | 100000000000 | not-external | drive | <no source> | Apple Fabric NVMe | ro"},
    {"SMB share: network id, no device, source without the user part",
     {.path = "/media/alice/share", .source = "//alice:secret@nas/share", .type = "cifs", .values = shareValues("SMB")},
     "net-/media/alice/share |  | share | SMB | /media/alice/share | 4000000000000 | 1000000000000 | external | share | //nas/share | SMB | rw"},
    {"read-only share is read-only without asking whether the user may write",
     {.path = "/media/alice/share", .source = "//nas/share", .type = "smb3", .values = shareValues("SMB", true),
      .userWritable = true},
     "net-/media/alice/share |  | share | SMB | /media/alice/share | 4000000000000 | 1000000000000 | external | share | //nas/share | SMB | ro"},
    {"share the user may not write is read-only",
     {.path = "/mnt/export", .source = "server:/export", .type = "nfs4", .values = shareValues(), .userWritable = false},
     "net-/mnt/export |  | export | NFS | /mnt/export | 4000000000000 | 1000000000000 | external | share | server:/export | NFS | ro"},
    {"non-local volume of an unlisted type takes the protocol of its description",
     {.path = "/mnt/dav", .source = "https://example.org/dav", .type = "fuse.rclone", .values = shareValues("WebDAV")},
     "net-/mnt/dav |  | dav | WebDAV | /mnt/dav | 4000000000000 | 1000000000000 | external | share | https://example.org/dav | WebDAV | rw"},
    {"non-local volume whose type and description name no protocol is SMB",
     {.path = "/mnt/remote", .source = "remote:", .type = "fuse.rclone", .values = shareValues()},
     "net-/mnt/remote |  | remote | SMB | /mnt/remote | 4000000000000 | 1000000000000 | external | share | remote: | SMB | rw"},
    {"a type name in capitals is still a network type",
     {.path = "/mnt/caps", .source = "//nas/caps", .type = "CIFS",
      .values = {.totalCapacity = 2 * GB, .availableCapacity = GB, .isLocal = true}},
     "net-/mnt/caps |  | caps | SMB | /mnt/caps | 2000000000 | 1000000000 | external | share | //nas/caps | SMB | rw"},
    {"capacity below the floor is raised to it and free space is kept within it",
     {.path = "/media/alice/TINY", .source = "/dev/sdd1", .type = "vfat",
      .values = {.name = "TINY", .totalCapacity = GB / 2, .availableCapacity = 3 * GB / 2, .isRemovable = true,
                 .isLocal = true, .formatDescription = "MS-DOS (FAT)"}},
     "phys-sdd1-TINY | sdd1 | TINY | FAT32 | /media/alice/TINY | 1000000000 | 1000000000 | external | drive | <no source> | USB / Thunderbolt | rw"},
    {"missing capacities (statfs failed) give the floor, no free space and no writing",
     {.path = "/media/alice/ODD", .source = "/dev/sde1", .type = "udf",
      .values = {.name = "ODD", .isRemovable = true, .isLocal = true}},
     "phys-sde1-ODD | sde1 | ODD | Unknown | /media/alice/ODD | 1000000000 | 0 | external | drive | <no source> | USB / Thunderbolt | ro"},
    {"the application's own image in the volumes folder is left out",
     {.path = "/media/alice/Brindleaf 2.1", .source = "/dev/loop9", .type = "iso9660",
      .values = {.name = "Brindleaf 2.1", .isEjectable = true, .isLocal = true}},
     ""},
    {"a volume of that name mounted elsewhere is listed",
     {.path = "/mnt/Brindleaf", .source = "/dev/loop9", .type = "iso9660",
      .values = {.name = "Brindleaf 2.1", .totalCapacity = 2 * GB, .isEjectable = true, .isLocal = true},
      .trulyWritable = false},
     "phys-loop9-Brindleaf 2.1 | loop9 | Brindleaf 2.1 | Unknown | /mnt/Brindleaf | 2000000000 | 0 | external | drive | <no source> | USB / Thunderbolt | ro"},
    {"engine mount over its loopback server: NTFS, external, writable whatever its read-only flag",
     {.path = "/media/alice/WIN", .source = "127.0.0.1:/WIN", .type = "nfs",
      .values = {.name = "WIN", .totalCapacity = 2 * GB, .availableCapacity = GB, .isLocal = true},
      .trulyWritable = false},
     "phys-disk2s1-WIN | disk2s1 | WIN | NTFS | /media/alice/WIN | 2000000000 | 1000000000 | external | drive | <no source> | USB / Thunderbolt | rw"},
    {"a volume whose values cannot be read is left out",
     {.path = "/media/alice/GONE", .source = "/dev/sdf1", .type = "vfat", .valuesReadable = false},
     ""},
};

// The name is built from the row's index because GoogleTest accepts only letters, digits and
// underscores there, and the labels have blanks and punctuation. The first row is case0; a row
// inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Scan, VolumeScanTableTest, ::testing::ValuesIn(scanCases),
                         [](const auto& param) { return "case" + std::to_string(param.index); });

class VolumeScanTest : public MonitorFixture {};

// A partition of the machine's own disk stays internal from scan to scan: it is never taken
// for an engine mount, so eject-all, the hot key and the sleep guard never take it off.
TEST_F(VolumeScanTest, AnInternalNTFSPartitionStaysInternalAtEveryScan)
{
    setVolumes({{.path = "/mnt/windows", .source = "/dev/nvme0n1p3", .type = "ntfs3",
                 .values = {.name = "Windows", .totalCapacity = 200 * GB, .availableCapacity = 50 * GB,
                            .isRemovable = false, .isEjectable = false, .isInternal = true, .isLocal = true,
                            .isReadOnly = true, .formatDescription = "Windows NT File System (NTFS)"},
                 .trulyWritable = false}});
    // The device is given without its /dev/ prefix, in the same form as the record's device field
    // and the name recorded further down.
    volumeList->setPresentDevices({"nvme0n1p3"});
    auto& m = startMonitor();
    const QString expected = "phys-nvme0n1p3-Windows | nvme0n1p3 | Windows | NTFS | /mnt/windows | 200000000000 | "
                             "50000000000 | not-external | drive | <no source> | Apple Fabric NVMe | rw";

    // The first round reads the scan made by startMonitor, the next two read the rescans made at
    // the end of the round before. Repeating matters because a scan sees what earlier ones left in
    // the catalogue, so a wrong classification could appear from the second scan on.
    for (int scan = 1; scan <= 3; ++scan) {
        EXPECT_EQ(describe(*scannedAt("/mnt/windows")), expected) << "scan " << scan;
        EXPECT_FALSE(m.catalogue().customNTFSBSDByMountPath().contains("/mnt/windows")) << "scan " << scan;
        EXPECT_TRUE(m.ejectableVolumes().isEmpty()) << "scan " << scan;
        m.refreshPhysicalVolumes();
    }

    // Recorded by a read/write mount the user asked for, it is still the machine's own.
    catalogue->recordNTFSDevice("/mnt/windows", "nvme0n1p3");
    // Scans once more with the device already recorded for this mount path. An external engine
    // mount would be ejectable; this partition must stay out of the ejectable list even so.
    m.refreshPhysicalVolumes();
    EXPECT_TRUE(m.ejectableVolumes().isEmpty());
}

// Three folders under the temporary mount root cover three outcomes: SHARED is also an ordinary
// listed volume and must not appear twice, ENGINE is found through the root and is writable,
// LEFTOVER is a plain folder with no mount of its own.
TEST_F(VolumeScanTest, TemporaryRootChildrenJoinOnceAndOnlyWhenWritable)
{
    const QString root = platform::temporaryMountRoot();
    const QString shared = root + "/SHARED";
    const QString writable = root + "/ENGINE";
    const QString stale = root + "/LEFTOVER";
    setVolumes({{.path = shared, .source = "/dev/sdg1", .type = "fuseblk", .values = usbValues("SHARED", "ExFAT")},
                {.path = "/media/alice/STICK", .source = "/dev/sdb1", .type = "vfat", .values = usbValues("STICK", "MS-DOS (FAT32)")}});
    auto entries = mountTable->entries();
    // ENGINE is not among the volumes passed to setVolumes. It gets its own mount table entry
    // here, added to the existing ones so that those of SHARED and STICK stay in place.
    entries.append({.id = 90, .source = "/dev/sdh1", .mountPoint = writable, .fileSystemType = "fuseblk"});
    mountTable->setEntries(entries);
    mountTable->setStats(writable, platform::FileSystemStats{.readOnly = false});
    mountTable->setStats(stale, platform::FileSystemStats{.readOnly = false}); // held by "/": not writable
    // LEFTOVER carries the source and type of the disk holding the root folder, as a folder does
    // when nothing is mounted on it. Values are supplied for ENGINE alone, the one child expected
    // to join the list from here.
    volumeList->setChildFolders(root,
                                {{.path = shared, .source = "/dev/sdg1", .typeName = "fuseblk"},
                                 {.path = stale, .source = "/dev/vda", .typeName = "ext4"},
                                 {.path = writable, .source = "/dev/sdh1", .typeName = "fuseblk"}},
                                {{writable, usbValues("ENGINE", "Windows NT File System (NTFS)")}});
    auto& m = startMonitor();

    QStringList paths;
    for (const auto& volume : m.catalogue().physicalVolumes())
        paths.append(*volume.mountPoint);
    // Compares order as well as content. The ordinary volumes keep the order they were given in,
    // and the child of the temporary root follows them. A second SHARED or a listed LEFTOVER would
    // make four paths instead of three.
    EXPECT_EQ(paths, QStringList({shared, "/media/alice/STICK", writable}));
}

TEST_F(VolumeScanTest, UnreadableMountTableKeepsThePreviousList)
{
    setVolumes({{.path = "/media/alice/STICK", .source = "/dev/sdb1", .type = "vfat", .values = usbValues("STICK", "MS-DOS (FAT32)")}});
    auto& m = startMonitor();
    // A copy, since plain auto drops any reference; otherwise the list could be compared with
    // itself after the rescan.
    const auto before = m.volumes();

    volumeList->setTableReadable(false);
    int rebuilds = 0;
    // Connected after the first scan, so that scan's own signals are not counted.
    QObject::connect(&m, &DiskMonitorService::volumesChanged, [&] { ++rebuilds; });
    m.refreshPhysicalVolumes();

    EXPECT_EQ(m.volumes(), before);
    // The change signal is still sent, once, although the list is equal to the one before. The
    // count is read straight after the call, so the signal has to be sent within
    // refreshPhysicalVolumes and not on a later turn of the event loop.
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(VolumeScanTest, CarriesLeftoverCountsAndMarkerButNothingElseToTheNextScan)
{
    setVolumes({{.path = "/media/alice/STICK", .source = "/dev/sdb1", .type = "vfat", .values = usbValues("STICK", "MS-DOS (FAT32)")}});
    auto& m = startMonitor();
    const QString id = m.catalogue().physicalVolumes().first().id();
    // Sets six fields to values a scan of this stick would not produce. The leftover count, its
    // bytes and the Spotlight marker must survive; the blocking process, the speed test and the
    // dirty bit must be gone, as they described the volume before the rescan.
    m.updateVolume(id, [](DiskVolume& v) {
        v.ghostFilesCount = 12;
        v.ghostFilesBytes = 4096;
        v.isSpotlightDisabled = true;
        v.blockingProcess = BlockingProcessInfo{.pid = 42, .appName = "vim", .openFilePath = "/media/alice/STICK/a"};
        v.speedTestResult = SpeedTestResult{.readMBps = 100, .writeMBps = 50};
        v.hasDirtyBit = true;
    });

    m.refreshPhysicalVolumes();
    // Looked up again after the rescan, which builds new records, so that the checks read the new
    // one.
    const DiskVolume& fresh = m.catalogue().physicalVolumes().first();
    EXPECT_EQ(fresh.ghostFilesCount, 12);
    EXPECT_EQ(fresh.ghostFilesBytes, 4096);
    EXPECT_TRUE(fresh.isSpotlightDisabled);
    EXPECT_FALSE(fresh.blockingProcess);
    EXPECT_FALSE(fresh.speedTestResult);
    EXPECT_FALSE(fresh.hasDirtyBit);
}

TEST_F(VolumeScanTest, AHungVolumeDoesNotHoldTheScanAndKeepsItsPlace)
{
    // The hanging share stands between two drives, so the checks by index show both that it keeps
    // position 1 and that B, which comes after it, is not held up.
    setVolumes({{.path = "/media/alice/A", .source = "/dev/sdb1", .type = "vfat", .values = usbValues("A", "MS-DOS (FAT32)")},
                {.path = "/mnt/dead-share", .source = "//nas/dead", .type = "cifs", .values = shareValues("SMB")},
                {.path = "/media/alice/B", .source = "/dev/sdc1", .type = "exfat", .values = usbValues("B", "ExFAT")}});
    volumeList->hang("/mnt/dead-share");

    QElapsedTimer timer;
    timer.start();
    auto& m = startMonitor(std::chrono::milliseconds(150));
    // Ten times the 150 ms time-out, which leaves room for a slow machine but still fails if the
    // scan waits for the share itself.
    EXPECT_LT(timer.elapsed(), 1500);

    ASSERT_EQ(m.catalogue().physicalVolumes().size(), 3);
    EXPECT_EQ(m.catalogue().physicalVolumes()[0].name, "A");
    EXPECT_EQ(m.catalogue().physicalVolumes()[2].name, "B");
    // A volume listed from the mount table alone is read-only, so read/write here proves that B
    // answered.
    EXPECT_EQ(m.catalogue().physicalVolumes()[2].mountState, VolumeMountState::mountedReadWrite);
    // The share is still listed, from what the mount table says, and can be ejected.
    EXPECT_EQ(describe(m.catalogue().physicalVolumes()[1]),
              "net-/mnt/dead-share |  | dead-share | SMB | /mnt/dead-share | 1000000000 | 0 | external | share | "
              "//nas/dead | SMB | ro");

    // While the first call still hangs, a rescan does not start a second one for that share.
    const int callsBefore = volumeList->resourceCalls();
    timer.restart();
    m.refreshPhysicalVolumes();
    EXPECT_LT(timer.elapsed(), 1000);
    // The rise of 2 stands for the two drives, A and B, which are asked anew at each scan.
    EXPECT_EQ(volumeList->resourceCalls(), callsBefore + 2);

    // Once it answers, the next scan has its values again.
    volumeList->releaseHungVolumes();
    // Rescans in a loop because the released call returns on its own thread, so the first rescan
    // may still find it pending. The total moves from the 1000000000 floor to 4000000000000 once
    // the values are in.
    ASSERT_TRUE(waitUntil([&] {
        m.refreshPhysicalVolumes();
        return m.catalogue().physicalVolumes()[1].totalBytes == 4000 * GB;
    }));
    EXPECT_EQ(m.catalogue().physicalVolumes()[1].mountState, VolumeMountState::mountedReadWrite);
}

// A first scan finished later asks the volumes while its caller goes on and lists nothing
// until then; finished, it lists what a scan at once lists, also when a share hung meanwhile
// and held the one worker that started: the volumes after it are still answered.
TEST_F(VolumeScanTest, AFirstScanFinishedLaterListsWhatAScanAtOnceLists)
{
    setVolumes({{.path = "/media/alice/A", .source = "/dev/sdb1", .type = "vfat", .values = usbValues("A", "MS-DOS (FAT32)")},
                {.path = "/mnt/dead-share", .source = "//nas/dead", .type = "cifs", .values = shareValues("SMB")},
                {.path = "/media/alice/B", .source = "/dev/sdc1", .type = "exfat", .values = usbValues("B", "ExFAT")}});
    volumeList->hang("/mnt/dead-share");
    catalogue = std::make_shared<VolumeCatalogue>();
    monitor = std::make_unique<DiskMonitorService>(DiskMonitorService::Options{
        .clock = clock, .catalogue = catalogue, .probeTimeout = std::chrono::milliseconds(150), .finishFirstScanLater = true});
    EXPECT_TRUE(monitor->catalogue().physicalVolumes().isEmpty());
    // The list may be empty or hold demo records before the first scan is finished; a real volume
    // in it would mean the constructor had waited for the scan.
    EXPECT_TRUE(monitor->volumes().isEmpty() || std::all_of(monitor->volumes().begin(), monitor->volumes().end(),
                                                             [](const DiskVolume& v) { return v.isDemo; }));

    // The first drive answers while the caller is busy elsewhere for longer than the time-out.
    QElapsedTimer busy;
    busy.start();
    // Waits for the background worker to ask the first drive, with a limit of two seconds so that
    // a worker that never starts fails the next check and does not hang the test.
    while (volumeList->resourceCalls() < 1 && busy.elapsed() < 2000)
        QThread::msleep(1);
    EXPECT_EQ(volumeList->resourceCalls(), 1);
    // Longer than the 150 ms time-out on purpose. If the time-out ran from construction it would
    // be used up by now, and B, not yet asked, would be listed from the mount table.
    QThread::msleep(200);

    QElapsedTimer timer;
    timer.start();
    monitor->finishFirstScan();
    EXPECT_LT(timer.elapsed(), 1000);
    const QList<DiskVolume> listed = monitor->catalogue().physicalVolumes();
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed[0].name, "A");
    EXPECT_EQ(listed[1].totalBytes, 1000000000) << "the hung share, from the mount table";
    EXPECT_EQ(listed[2].name, "B");
    EXPECT_EQ(listed[2].fileSystem, FileSystemFormat::exfat) << "answered, not listed from the mount table";

    // Done once: a second call lists nothing anew.
    monitor->finishFirstScan();
    // The two counted calls are those of A and B; the share's call, still hanging, is not in the
    // figure. A repeated scan would ask the drives again and raise it.
    EXPECT_EQ(volumeList->resourceCalls(), 2);
    EXPECT_EQ(monitor->catalogue().physicalVolumes().size(), 3);
}

// A rescan asked before the later first scan is finished finishes it first, and then scans.
TEST_F(VolumeScanTest, ARescanBeforeTheLaterFirstScanFinishesItFirst)
{
    setVolumes({{.path = "/media/alice/A", .source = "/dev/sdb1", .type = "vfat", .values = usbValues("A", "MS-DOS (FAT32)")}});
    catalogue = std::make_shared<VolumeCatalogue>();
    monitor = std::make_unique<DiskMonitorService>(
        DiskMonitorService::Options{.clock = clock, .catalogue = catalogue, .finishFirstScanLater = true});
    monitor->refreshPhysicalVolumes();
    ASSERT_EQ(monitor->catalogue().physicalVolumes().size(), 1);
    EXPECT_EQ(monitor->catalogue().physicalVolumes()[0].name, "A");
    // With one volume a scan costs one call, so 1 for the unfinished first scan and 1 for the
    // rescan make 2. A count of 1 would mean that one of the two scans had been skipped.
    EXPECT_EQ(volumeList->resourceCalls(), 2) << "the first scan's call and the rescan's";
    monitor->finishFirstScan();
    // The rescan has already finished the first scan, so this late finishFirstScan has nothing
    // left to do and the count stays at 2.
    EXPECT_EQ(volumeList->resourceCalls(), 2);
}

// More hung shares than a scan starts workers with, listed before every drive, among a few
// dozen drives and among many.
class HungSharesTest : public VolumeScanTest, public ::testing::WithParamInterface<int> {};

TEST_P(HungSharesTest, HoldOnlyTheirOwnWorkers)
{
    const int drives = GetParam();
    QList<TestVolume> volumes;
    // The six shares go in first and take positions 0 to 5 of the list, so drive i is later found
    // at 6 + i.
    for (int i = 0; i < 6; ++i) {
        const QString path = QStringLiteral("/mnt/dead-%1").arg(i);
        volumes.append({.path = path, .source = "//nas/dead" + QString::number(i), .type = "cifs", .values = shareValues("SMB")});
    }
    for (int i = 0; i < drives; ++i) {
        const QString label = QStringLiteral("D%1").arg(i);
        // The letter runs from b to u and then starts over, while the number keeps counting, so no
        // two drives share a device: drive 0 is /dev/sdb0 and drive 20 is /dev/sdb20.
        volumes.append({.path = "/media/alice/" + label, .source = QStringLiteral("/dev/sd%1").arg(QChar('b' + i % 20)) + QString::number(i),
                        .type = "exfat", .values = usbValues(label, "ExFAT")});
    }
    setVolumes(volumes);
    // Has to come before startMonitor, because the scan asks the volumes during that call.
    for (int i = 0; i < 6; ++i)
        volumeList->hang(QStringLiteral("/mnt/dead-%1").arg(i));

    QElapsedTimer timer;
    timer.start();
    auto& m = startMonitor(std::chrono::milliseconds(300));
    EXPECT_LT(timer.elapsed(), 2000);

    // No share is dropped for being silent: 40 drives give 46 records and 150 give 156. As an
    // ASSERT it also protects the indexing below.
    ASSERT_EQ(m.catalogue().physicalVolumes().size(), 6 + drives);
    for (int i = 0; i < drives; ++i) {
        const DiskVolume& drive = m.catalogue().physicalVolumes()[6 + i];
        EXPECT_EQ(drive.name, QStringLiteral("D%1").arg(i)) << "every drive answered in time";
        EXPECT_EQ(drive.fileSystem, FileSystemFormat::exfat) << i;
    }
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m.catalogue().physicalVolumes()[i].totalBytes, 1000000000) << "listed from the mount table";
    // Stays after the checks, which need the shares to be still hanging; it then lets the six
    // blocked calls return.
    volumeList->releaseHungVolumes();
}

INSTANTIATE_TEST_SUITE_P(FewAndManyDrives, HungSharesTest, ::testing::Values(40, 150));

// The key is uuid: with the volume's UUID when one is found for it, otherwise vol: with name and
// total size. The last two records are built by hand and are not in the scanned list, so they fall
// back to name and size. T7 without a mount point therefore gets vol:T7|64000000000, a different
// key from the mounted T7.
TEST_F(VolumeScanTest, FingerprintPrefersTheVolumeUUID)
{
    setVolumes({{.path = "/media/alice/T7", .source = "/dev/sdb1", .type = "fuseblk",
                 .values = usbValues("T7", "Windows NT File System (NTFS)"), .uuid = "2A6345792403AF0D"},
                {.path = "/media/alice/NOUUID", .source = "/dev/sdc1", .type = "fuseblk",
                 .values = usbValues("NOUUID", "Windows NT File System (NTFS)"), .uuid = ""}});
    auto& m = startMonitor();

    const struct {
        DiskVolume volume;
        QString key;
    } cases[] = {
        {*scannedAt("/media/alice/T7"), "uuid:2A6345792403AF0D"},
        {*scannedAt("/media/alice/NOUUID"), "vol:NOUUID|64000000000"},
        {DiskVolume({.id = "x", .name = "T7", .mountPoint = std::nullopt, .totalBytes = 64 * GB}), "vol:T7|64000000000"},
        {DiskVolume({.id = "y", .name = "Gone", .mountPoint = "/media/alice/Gone", .totalBytes = 5}), "vol:Gone|5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.volumeFingerprint(c.volume), c.key) << c.volume.name.toStdString();
}

// Matching ignores case and looks for words inside the text, so the order of the rules is part of
// the result. ExFAT also contains FAT and must be recognised before the plain FAT rule, and NTFS
// over SMB names two formats and gives the first one tested. Linux types such as ext4 have no
// format of their own and give other.
TEST_F(VolumeScanTest, ParsesFileSystemDescriptionsByTheFirstMatchingWord)
{
    const std::pair<const char*, FileSystemFormat> cases[] = {
        {"Windows NT File System (NTFS)", FileSystemFormat::ntfs},
        {"windows nt", FileSystemFormat::ntfs},
        {"ExFAT", FileSystemFormat::exfat},
        {"MS-DOS (FAT32)", FileSystemFormat::fat32},
        {"vfat", FileSystemFormat::fat32},
        {"MS-DOS", FileSystemFormat::fat32},
        {"smbfs", FileSystemFormat::smb},
        {"cifs", FileSystemFormat::smb},
        {"afpfs", FileSystemFormat::afp},
        {"nfs4", FileSystemFormat::nfs},
        {"WebDAV", FileSystemFormat::webdav},
        {"APFS", FileSystemFormat::apfs},
        {"Mac OS Extended (Journaled)", FileSystemFormat::hfsPlus},
        {"hfsplus", FileSystemFormat::hfsPlus},
        {"Mac OS Standard", FileSystemFormat::hfsPlus},
        {"NTFS over SMB", FileSystemFormat::ntfs},   // the first rule wins
        {"ext4", FileSystemFormat::other},
        {"btrfs", FileSystemFormat::other},
        {"", FileSystemFormat::other},
    };
    for (const auto& [text, format] : cases)
        EXPECT_EQ(DiskMonitorService::parseFileSystemFormat(QString::fromUtf8(text)), format) << text;
}

TEST_F(VolumeScanTest, SanitizesNetworkSources)
{
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"  //nas/share \n", QString("//nas/share")},
        {"//alice:pa@ss@nas/share", QString("//ss@nas/share")},
        {"alice@nas.local/share", QString("//nas.local/share")},
        {"server:/export", QString("server:/export")},
        {"", std::nullopt},
        {" \t\n", std::nullopt},
    };
    for (const auto& [source, expected] : cases)
        EXPECT_EQ(DiskMonitorService::sanitizeNetworkSource(QString::fromUtf8(source)), expected) << source;
}

} // namespace
