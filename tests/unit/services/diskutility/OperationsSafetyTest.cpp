#include "platform/BlockTopology.h"
#include "platform/fake/FakeBlockTopology.h"
#include "services/diskutility/DiskUtilityService.h"
#include "support/PlatformFixture.h"

#include "diskutil/ChangeGuard.h"

#include <gtest/gtest.h>

using platform::BlockDeviceNode;
using platform::BlockTopology;

namespace {

// A laptop-like machine: an NVMe system disk whose second partition is an encrypted root
// (dm-0), a RAID home across two SATA disks, a swap partition on a third, zram swap, and
// the external drives a user plugs in, one of them encrypted (dm-2 on sdf1).
BlockTopology machine()
{
    const auto disk = [](const char* name) { return BlockDeviceNode{.kernelName = name, .wholeDisk = name}; };
    const auto part = [](const char* name, const char* of) { return BlockDeviceNode{.kernelName = name, .wholeDisk = of}; };
    return {
        .devices = {disk("nvme0n1"), part("nvme0n1p1", "nvme0n1"), part("nvme0n1p2", "nvme0n1"),
                    part("nvme0n1p9", "nvme0n1"),
                    {.kernelName = "dm-0", .wholeDisk = "dm-0", .slaves = {"nvme0n1p2"}},
                    disk("sda"), part("sda1", "sda"), disk("sdb"), part("sdb1", "sdb"),
                    {.kernelName = "md0", .wholeDisk = "md0", .slaves = {"sda1", "sdb1"}},
                    disk("sdc"), part("sdc1", "sdc"), part("sdc2", "sdc"),
                    disk("zram0"),
                    disk("sdd"), part("sdd1", "sdd"), disk("sde"), disk("loop3"),
                    disk("sdf"), part("sdf1", "sdf"),
                    {.kernelName = "dm-2", .wholeDisk = "dm-2", .slaves = {"sdf1"}},
                    // A mapping over a system partition that is mounted nowhere itself.
                    {.kernelName = "dm-1", .wholeDisk = "dm-1", .slaves = {"nvme0n1p2"}},
                    // A partitioned RAID over a spare system partition and an external disk.
                    disk("sdg"), part("sdg1", "sdg"),
                    {.kernelName = "md1", .wholeDisk = "md1", .slaves = {"nvme0n1p9", "sdg1"}},
                    part("md1p1", "md1"),
                    // Names that meant the system disk on another platform mean nothing here.
                    disk("disk0"), part("disk0s1", "disk0")},
        .systemDevices = {"dm-0", "nvme0n1p1", "md0", "sdc2", "zram0"},
    };
}

// Reads the nodes of a topology by name, as a source reads sysfs; each name asked is noted in
// asked when one is given.
auto readerOf(const BlockTopology& topology, QStringList* asked = nullptr)
{
    return [&topology, asked](const QString& name) -> std::optional<BlockDeviceNode> {
        if (asked)
            asked->append(name);
        for (const auto& node : topology.devices)
            if (node.kernelName == name)
                return node;
        return std::nullopt;
    };
}

struct SafetyCase {
    const char* device;
    bool onSystemDisk;
};
const SafetyCase safetyCases[] = {
    {"dm-0", true},       // holds /
    {"nvme0n1", true},    // the disk under it
    {"nvme0n1p2", true},  // the partition under it
    {"nvme0n1p1", true},  // /boot/efi
    {"nvme0n1p9", true},  // a partition of the system disk, mounted nowhere
    {"dm-1", true},       // a mapping of a system partition
    {"md0", true},        // /home
    {"sda", true},        // a RAID member disk
    {"sdb1", true},       // a RAID member partition
    {"sdc1", true},       // beside an active swap partition
    {"sdc", true},
    {"zram0", true},      // swap in memory
    {"sdd1", false},      // a USB stick
    {"sdd", false},
    {"sde", false},       // a drive formatted without partitions
    {"loop3", false},
    {"sdf1", false},      // encrypted external drive
    {"dm-2", false},
    {"md1p1", true},      // a partition of a RAID that is built on a system partition
    {"sdg1", false},      // the RAID's other member, on a disk apart from the system
    {"disk0", false},
    {"disk0s1", false},
    {"sdz9", true},       // unknown to the kernel: nothing proves it apart from the system
    {"", true},
};

TEST(OperationsSafetyTest, SystemDisksTheirPartitionsAndWhatIsBuiltOnThemAreRefused)
{
    const BlockTopology topology = machine();
    for (const auto& c : safetyCases)
        EXPECT_EQ(platform::isOnSystemDisk(topology, QString::fromLatin1(c.device)), c.onSystemDisk) << c.device;

    BlockTopology incomplete = topology;
    incomplete.isComplete = false;
    EXPECT_TRUE(platform::isOnSystemDisk(incomplete, "sdd1")) << "an untraceable system mount makes nothing safe";
}

// The part of the topology read for one question gives the answer the whole one gives, and
// reads neither the other drives nor what lies beneath them.
TEST(OperationsSafetyTest, TheDevicesBeneathTheQuestionAnswerAsTheWholeTopology)
{
    const BlockTopology whole = machine();
    QStringList read;
    const auto readNode = readerOf(whole, &read);
    for (const auto& c : safetyCases) {
        read.clear();
        const QString device = QString::fromLatin1(c.device);
        const BlockTopology part{.devices = platform::devicesBeneath(whole.systemDevices + QStringList{device}, readNode),
                                 .systemDevices = whole.systemDevices};
        EXPECT_EQ(platform::isOnSystemDisk(part, device), c.onSystemDisk) << c.device;
        for (const QString& name : read)
            EXPECT_EQ(read.count(name), 1) << c.device << " read " << qPrintable(name) << " again";
        for (const char* elsewhere : {"sde", "loop3", "disk0"}) {
            if (!device.startsWith(QLatin1String(elsewhere))) { // a partition reads its own disk
                EXPECT_FALSE(read.contains(QLatin1String(elsewhere))) << c.device << " read " << elsewhere;
            }
        }
    }
}

TEST(OperationsSafetyTest, SlaveLoopsEndInsteadOfRecursingForever)
{
    const BlockTopology looped{
        .devices = {{.kernelName = "dm-5", .wholeDisk = "dm-5", .slaves = {"dm-6"}},
                    {.kernelName = "dm-6", .wholeDisk = "dm-6", .slaves = {"dm-5"}},
                    {.kernelName = "sdx", .wholeDisk = "sdx"}},
        .systemDevices = {"sdx"},
    };
    EXPECT_FALSE(platform::isOnSystemDisk(looped, "dm-5"));
    EXPECT_EQ(platform::devicesBeneath({"dm-5"}, readerOf(looped)).size(), 2);
}

class OperationsSafeTargetTest : public PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        platform::BlockTopologySource::install(std::make_shared<platform::FakeBlockTopologySource>(machine()));
    }
    void TearDown() override
    {
        PlatformFixture::TearDown();
    }
};

DiskVolume volume(const char* device, std::optional<QString> mountPoint, bool external = true, bool share = false,
                  bool demo = false)
{
    return DiskVolume({.id = "v",
                       .bsdName = device,
                       .name = "Drive",
                       .mountPoint = std::move(mountPoint),
                       .isExternal = external,
                       .isNetworkShare = share,
                       .isDemo = demo});
}

TEST_F(OperationsSafeTargetTest, OnlyExternalDrivesOffTheSystemDisksAreSafeTargets)
{
    struct Case {
        const char* label;
        DiskVolume volume;
        bool safe;
    };
    const Case cases[] = {
        {"USB stick", volume("sdd1", "/media/alice/STICK"), true},
        {"unmounted USB stick", volume("sdd1", std::nullopt), true},
        {"internal drive", volume("sdd1", "/media/alice/STICK", false), false},
        {"network share", volume("", "/mnt/music", true, true), false},
        {"external flag on the root partition", volume("dm-0", "/media/alice/ROOT"), false},
        {"external flag on an unmounted system partition", volume("nvme0n1p9", std::nullopt), false},
        {"mounted at /", volume("sdd1", "/"), false},
        {"mounted at /boot/efi", volume("sdd1", "/boot/efi"), false},
        {"mounted at /home with a trailing slash", volume("sdd1", "/home/"), false},
        {"mounted below /home", volume("sdd1", "/home/alice/usb"), true},
        {"device the kernel does not know", volume("sdz9", "/media/alice/GONE"), false},
        {"device without a name", volume("", "/media/alice/FUSE"), false},
        {"demo drive with a system-like name", volume("nvme0n1p2", "/media/alice/Demo", true, false, true), true},
        {"demo drive mounted at /", volume("sdd1", "/", true, false, true), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DiskUtilityService::shared().isSafeExternalTarget(c.volume), c.safe) << c.label;
}

TEST(OperationsToolLockTest, TheDiskUtilityRefusesWhatTheSafetyTestRefusesAndDevicesInUse)
{
    const BlockTopology topology = machine();
    const auto device = [](const char* name) {
        return diskutil::BlockDevice{.kernelName = name, .node = QStringLiteral("/dev/") + name};
    };
    EXPECT_EQ(diskutil::refusalToChange(device("sdd1"), "erase", topology, {}), std::nullopt);
    EXPECT_EQ(diskutil::refusalToChange(device("nvme0n1p9"), "erase", topology, {}),
              "refusing to erase /dev/nvme0n1p9: it is on a disk that carries the running system");
    EXPECT_EQ(diskutil::refusalToChange(device("sdf1"), "relabel", topology, {"dm-2"}),
              "refusing to relabel /dev/sdf1: it is in use by dm-2");
    BlockTopology incomplete = topology;
    incomplete.isComplete = false;
    EXPECT_EQ(diskutil::refusalToChange(device("sdd1"), "erase", incomplete, {}),
              "refusing to erase /dev/sdd1: the disks that carry the running system cannot all be found");
}

} // namespace
