/*
 * Checks the lists the disk monitor derives from a scan: their order and ids, which volumes count
 * as external, network, internal or ejectable, where the selection lands, and the message after a
 * manual refresh. Small builders describe one fake volume of each kind, setVolumes puts them in
 * the fake list, and startMonitor makes the first scan. A later change to the fake list stays
 * unseen until the test asks for a refresh. Demo drives come from the monitor's catalogue instead
 * and are shown only while the demo switch is on.
 */
#include "MonitorFixture.h"

#include "core/settings/AppSettings.h"
#include "platform/VolumePaths.h"

using platform::VolumeResourceValues;

namespace {

constexpr qint64 GB = 1000000000;

// The scanned id joins device and name, so "STICK" on "sdb1" becomes "phys-sdb1-STICK", the form
// the tests select and compare by.
TestVolume externalDrive(const QString& name, const QString& device)
{
    return {.path = "/media/alice/" + name, .source = "/dev/" + device, .type = "exfat",
            .values = {.name = name, .totalCapacity = 32 * GB, .availableCapacity = GB, .isRemovable = true,
                       .isEjectable = true, .isInternal = false, .isLocal = true, .formatDescription = "ExFAT"}};
}

// isLocal = false is what marks a share. Its id comes from the mount path, as in "net-/mnt/music",
// and carries no device.
TestVolume networkShare(const QString& name)
{
    return {.path = "/mnt/" + name, .source = "//nas/" + name, .type = "cifs",
            .values = {.totalCapacity = 100 * GB, .availableCapacity = GB, .isLocal = false}};
}

// No name is given, so the last part of the id comes from the path: "/" on vda gives "phys-vda-/",
// and "/home" on vdb gives "phys-vdb-home".
TestVolume internalVolume(const QString& path, const QString& device)
{
    return {.path = path, .source = "/dev/" + device, .type = "ext4",
            .values = {.totalCapacity = 100 * GB, .availableCapacity = GB, .isRemovable = false, .isEjectable = false,
                       .isInternal = true, .isLocal = true}};
}

// Keeps the order of the list, so comparing the result checks the order as well as the members.
QStringList ids(const QList<DiskVolume>& volumes)
{
    QStringList list;
    for (const auto& volume : volumes)
        list.append(volume.id());
    return list;
}

class MonitorListTest : public MonitorFixture {};

TEST_F(MonitorListTest, ShowsExternalThenDemoThenInternalAndDerivesItsLists)
{
    // Scan order mixes the kinds; the shown list puts external ones (shares among them) first.
    setVolumes({internalVolume("/", "vda"), externalDrive("STICK", "sdb1"), networkShare("music"),
                internalVolume("/home", "vdb")});
    auto& m = startMonitor();

    // Within each group the scan order is kept: STICK before the share, and "/" before "/home".
    EXPECT_EQ(ids(m.volumes()), QStringList({"phys-sdb1-STICK", "net-/mnt/music", "phys-vda-/", "phys-vdb-home"}));
    m.setIsDemoModeEnabled(true);
    // The demo drives go in between the two groups as soon as the switch is set, with no refresh.
    EXPECT_EQ(ids(m.volumes()), QStringList({"phys-sdb1-STICK", "net-/mnt/music", "demo-ntfs-t7", "demo-ntfs-dirty",
                                             "demo-exfat-busy", "phys-vda-/", "phys-vdb-home"}));

    // The share is missing here although it stands among the external entries in the shown list.
    // It has its own list and joins the drives again in the ejectable one.
    EXPECT_EQ(ids(m.externalVolumes()),
              QStringList({"phys-sdb1-STICK", "demo-ntfs-t7", "demo-ntfs-dirty", "demo-exfat-busy"}));
    EXPECT_EQ(ids(m.networkVolumes()), QStringList({"net-/mnt/music"}));
    EXPECT_EQ(ids(m.ejectableVolumes()), QStringList({"phys-sdb1-STICK", "net-/mnt/music", "demo-ntfs-t7",
                                                      "demo-ntfs-dirty", "demo-exfat-busy"}));
    EXPECT_EQ(ids(m.internalVolumes()), QStringList({"phys-vda-/", "phys-vdb-home"}));
}

// Each case scans twice and checks the selection after the second scan. In the vanished case, A is
// gone and the scan lists "/" first, but the share wins because it stands ahead of internal
// volumes in the shown list.
TEST_F(MonitorListTest, SelectionFollowsTheList)
{
    const struct {
        const char* label;
        QList<TestVolume> first;
        std::optional<QString> select; // chosen by the user after the first scan
        QList<TestVolume> second;
        std::optional<QString> expected;
    } cases[] = {
        {"nothing mounted: no selection", {}, std::nullopt, {}, std::nullopt},
        {"first scan picks the first external entry",
         {internalVolume("/", "vda"), externalDrive("STICK", "sdb1")}, std::nullopt,
         {internalVolume("/", "vda"), externalDrive("STICK", "sdb1")}, QString("phys-sdb1-STICK")},
        {"a selection still listed stays",
         {externalDrive("A", "sdb1"), externalDrive("B", "sdc1")}, QString("phys-sdc1-B"),
         {externalDrive("A", "sdb1"), externalDrive("B", "sdc1")}, QString("phys-sdc1-B")},
        {"a vanished selection moves to the first external entry, a share counting as one",
         {externalDrive("A", "sdb1"), networkShare("music")}, QString("phys-sdb1-A"),
         {internalVolume("/", "vda"), networkShare("music")}, QString("net-/mnt/music")},
        {"only internal volumes: the first of them",
         {externalDrive("A", "sdb1")}, QString("phys-sdb1-A"),
         {internalVolume("/", "vda"), internalVolume("/home", "vdb")}, QString("phys-vda-/")},
        {"everything gone: no selection",
         {externalDrive("A", "sdb1")}, QString("phys-sdb1-A"), {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        setVolumes(c.first);
        // Every case gets a new monitor and catalogue, so no selection carries over from the case
        // before.
        auto& m = startMonitor();
        if (c.select)
            m.setSelectedVolumeID(c.select);
        setVolumes(c.second);
        m.refreshPhysicalVolumes();
        EXPECT_EQ(m.selectedVolumeID(), c.expected);
        // Checked apart from the stored id, because selectedVolume() can fall back to another
        // volume when the id matches nothing, which would hide a stale id.
        EXPECT_EQ(m.selectedVolume() ? std::optional(m.selectedVolume()->id()) : std::nullopt, c.expected);
    }
}

TEST_F(MonitorListTest, OnlyInternalVolumesLeaveNothingToEject)
{
    setVolumes({internalVolume("/", "vda")});
    auto& m = startMonitor();
    EXPECT_TRUE(m.ejectableVolumes().isEmpty());
    // An internal volume can be selected even though it can't be ejected.
    EXPECT_EQ(m.selectedVolume()->id(), "phys-vda-/");
}

TEST_F(MonitorListTest, SelectedVolumeFallsBackWhenTheIDMatchesNothing)
{
    setVolumes({internalVolume("/", "vda"), networkShare("music")});
    auto& m = startMonitor();
    // No refresh follows, so the fallback has to come from the lookup itself. It picks the share,
    // although "/" was scanned first.
    m.setSelectedVolumeID(QString("nowhere"));
    EXPECT_EQ(m.selectedVolume()->id(), "net-/mnt/music");
}

TEST_F(MonitorListTest, DemoSwitchKeepsOrMovesTheSelection)
{
    setVolumes({internalVolume("/", "vda"), externalDrive("STICK", "sdb1")});
    auto& m = startMonitor();
    m.setIsDemoModeEnabled(true);
    m.setSelectedVolumeID(QString("demo-ntfs-dirty"));

    m.setIsDemoModeEnabled(true); // the same value again still rebuilds and keeps the selection
    EXPECT_EQ(m.selectedVolumeID(), "demo-ntfs-dirty");

    // The selected demo drive leaves the list, so the selection moves to the first external entry,
    // STICK.
    m.setIsDemoModeEnabled(false);
    EXPECT_EQ(m.selectedVolumeID(), "phys-sdb1-STICK");

    // Second round without any external drive: when the demo set goes, only the internal volume is
    // left to select.
    setVolumes({internalVolume("/", "vda")});
    m.refreshPhysicalVolumes();
    m.setIsDemoModeEnabled(true);
    m.setSelectedVolumeID(QString("demo-exfat-busy"));
    m.setIsDemoModeEnabled(false);
    EXPECT_EQ(m.selectedVolumeID(), "phys-vda-/");
}

TEST_F(MonitorListTest, UpdateVolumeChangesTheFirstMatchDemoSetFirst)
{
    setVolumes({externalDrive("STICK", "sdb1")});
    auto& m = startMonitor();
    int rebuilds = 0;
    // Connected after the first scan, so the count covers only the updates below.
    QObject::connect(&m, &DiskMonitorService::volumesChanged, [&] { ++rebuilds; });

    // A demo drive changes even while the demo set is not shown.
    m.updateVolume("demo-exfat-busy", [](DiskVolume& v) { v.ghostFilesCount = 1; });
    // Read from the catalogue, since the shown list leaves demo drives out here. Index 2 is
    // "demo-exfat-busy".
    EXPECT_EQ(m.catalogue().demoVolumes()[2].ghostFilesCount, 1);
    EXPECT_EQ(rebuilds, 1);

    m.updateVolume("phys-sdb1-STICK", [](DiskVolume& v) { v.name = "RENAMED"; });
    EXPECT_EQ(m.volumes().first().name, "RENAMED");
    EXPECT_EQ(rebuilds, 2);

    // A copy, not a reference, so the comparison still holds the old list after the rebuild.
    const auto before = m.volumes();
    m.updateVolume("unknown", [](DiskVolume& v) { v.name = "never"; });
    EXPECT_EQ(m.volumes(), before);
    // An unknown id changes no volume, but the list is still rebuilt and the signal sent, which
    // makes three.
    EXPECT_EQ(rebuilds, 3);
}

// The demo drives are fixed data except for one field: the first drive's mount state follows the
// automatic read/write setting. The second stays "dirty" and the third "rw" in both cases.
TEST_F(MonitorListTest, DemoDrives)
{
    const struct {
        const char* label;
        bool autoMount;
        VolumeMountState firstState;
    } cases[] = {
        {"automatic read/write on", true, VolumeMountState::mountedReadWrite},
        {"automatic read/write off", false, VolumeMountState::mountedReadOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The setting has to be in place before startMonitor creates the new catalogue.
        installPlatform({{"bf.autoMountNTFSReadWrite", c.autoMount}});
        auto& m = startMonitor();
        const auto& demo = m.catalogue().demoVolumes();
        ASSERT_EQ(demo.size(), 3);
        // The mount points are built from the platform's volumes folder, so the expected text
        // holds wherever that folder is.
        const QString folder = platform::volumesFolder() + "/";
        // describe() joins twelve fields into one string, so a mismatch prints the whole record.
        EXPECT_EQ(describe(demo[0]), "demo-ntfs-t7 | disk4s1 | Samsung T7 Shield | NTFS | " + folder +
                                         "Samsung T7 Shield | 2000398934016 | 1240120000000 | external | drive | "
                                         "<no source> | USB 3.2 Gen 2 (10 Gbps) | " + rawValue(c.firstState));
        EXPECT_EQ(describe(demo[1]), "demo-ntfs-dirty | disk5s1 | WD My Passport Ultra | NTFS | " + folder +
                                         "WD My Passport Ultra | 1000204886016 | 412500000000 | external | drive | "
                                         "<no source> | USB 3.0 SuperSpeed | dirty");
        EXPECT_EQ(describe(demo[2]), "demo-exfat-busy | disk6s1 | SanDisk Extreme Pro SD | exFAT | " + folder +
                                         "SanDisk Extreme Pro SD | 512110190592 | 198400000000 | external | drive | "
                                         "<no source> | Thunderbolt SDXC Reader | rw");
        // describe() leaves out the leftover counts and sizes and the two flags, so they are
        // compared separately, one value per drive in demo order.
        EXPECT_EQ((std::vector<qint64>{demo[0].ghostFilesCount, demo[1].ghostFilesCount, demo[2].ghostFilesCount}),
                  (std::vector<qint64>{86, 24, 142}));
        EXPECT_EQ((std::vector<qint64>{demo[0].ghostFilesBytes, demo[1].ghostFilesBytes, demo[2].ghostFilesBytes}),
                  (std::vector<qint64>{18432000, 4194304, 34603008}));
        EXPECT_EQ((std::vector<bool>{demo[0].isSpotlightDisabled, demo[1].isSpotlightDisabled, demo[2].isSpotlightDisabled}),
                  (std::vector<bool>{true, false, true}));
        EXPECT_EQ((std::vector<bool>{demo[0].hasDirtyBit, demo[1].hasDirtyBit, demo[2].hasDirtyBit}),
                  (std::vector<bool>{false, true, false}));
        for (const auto& volume : demo)
            EXPECT_TRUE(volume.isDemo && !volume.blockingProcess && !volume.speedTestResult && !volume.networkSource);
        // Not shown until the demo switch is on.
        EXPECT_TRUE(m.volumes().isEmpty());
    }
}

// The toast counts local external drives only: A, B and a share give 2, and a share with an
// internal volume gives the "no external drives" text.
TEST_F(MonitorListTest, RefreshWithFeedbackCountsExternalDrivesOnly)
{
    const struct {
        const char* label;
        QList<TestVolume> volumes;
        QVariantMap settings;
        QString toast;
    } cases[] = {
        {"nothing mounted", {}, {}, "Drives refreshed (no external drives)"},
        {"a share and an internal volume are not counted", {networkShare("music"), internalVolume("/", "vda")}, {},
         "Drives refreshed (no external drives)"},
        {"two drives", {externalDrive("A", "sdb1"), externalDrive("B", "sdc1"), networkShare("music")}, {},
         "Drives refreshed (2 external drive(s) found)"},
        {"Traditional Chinese, none", {}, {{"bf.language", "zh-Hant"}}, "已重新掃描磁碟（目前無外接裝置）"},
        {"Traditional Chinese, one", {externalDrive("A", "sdb1")}, {{"bf.language", "zh-Hant"}},
         "已重新掃描磁碟（偵測到 1 個外接裝置）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        installPlatform(c.settings);
        // The monitor starts with an empty list and the volumes are added afterwards, so a count
        // in the toast can only come from the refresh under test.
        setVolumes({});
        auto& m = startMonitor();
        setVolumes(c.volumes);
        m.refreshWithFeedback();
        QCoreApplication::processEvents();
        // Each case has a new monitor, so one refresh must leave the count at exactly 1.
        EXPECT_EQ(m.refreshSpinCount(), 1);
        EXPECT_EQ(m.statusToast(), c.toast);
        EXPECT_EQ(m.statusToastKind(), ToastKind::success);
    }
}

} // namespace
