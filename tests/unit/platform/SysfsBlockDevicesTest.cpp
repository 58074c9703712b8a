#include "platform/BlockTopology.h"
#include "platform/linux/SysfsBlockTopology.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A sysfs of a few block devices as the kernel lays it out: a class folder of links into the
// device tree, where a partition's folder lies inside its disk's and a mapped device lists
// what it is built on in its slaves folder. NVMe puts its disks below a controller folder
// that is not itself a block device.
class FakeSysfs {
public:
    FakeSysfs()
    {
        QDir(m_root.path()).mkpath(QStringLiteral("class/block"));
        addDevice(QStringLiteral("sda"), QStringLiteral("devices/pci0000:00/ata1/host0/block/sda"));
        addDevice(QStringLiteral("sda1"), QStringLiteral("devices/pci0000:00/ata1/host0/block/sda/sda1"), true);
        addDevice(QStringLiteral("nvme0n1"), QStringLiteral("devices/pci0000:00/nvme/nvme0/nvme0n1"));
        addDevice(QStringLiteral("nvme0n1p2"), QStringLiteral("devices/pci0000:00/nvme/nvme0/nvme0n1/nvme0n1p2"), true);
        addDevice(QStringLiteral("dm-0"), QStringLiteral("devices/virtual/block/dm-0"), false,
                  {QStringLiteral("nvme0n1p2")});
        addDevice(QStringLiteral("loop3"), QStringLiteral("devices/virtual/block/loop3"));
        // A device that went away while its link was still listed.
        QFile::link(QStringLiteral("../../devices/virtual/block/loop9"), classFolder() + QStringLiteral("/loop9"));
    }

    QString classFolder() const { return m_root.path() + QStringLiteral("/class/block"); }

    std::shared_ptr<platform::BlockTopologySource> source() const
    {
        return platform::makeSysfsBlockTopologySource(m_root.path() + QStringLiteral("/no-fstab"), classFolder());
    }
    QList<platform::BlockDeviceNode> devices() const { return source()->topology().devices; }

private:
    void addDevice(const QString& name, const QString& folder, bool partition = false, const QStringList& slaves = {})
    {
        const QDir root(m_root.path());
        root.mkpath(folder);
        if (partition)
            QFile(root.filePath(folder + QStringLiteral("/partition"))).open(QIODevice::WriteOnly);
        else
            root.mkpath(folder + QStringLiteral("/slaves"));
        for (const QString& slave : slaves)
            root.mkpath(folder + QStringLiteral("/slaves/") + slave);
        QFile::link(QStringLiteral("../../") + folder, classFolder() + QLatin1Char('/') + name);
    }

    QTemporaryDir m_root;
};

} // namespace

TEST(SysfsBlockDevices, EachDeviceIsListedWithItsDiskAndWhatItIsBuiltOn)
{
    const FakeSysfs sysfs;
    const auto devices = sysfs.devices();

    const QList<platform::BlockDeviceNode> expected{
        {.kernelName = "dm-0", .wholeDisk = "dm-0", .slaves = {"nvme0n1p2"}},
        {.kernelName = "loop3", .wholeDisk = "loop3"},
        {.kernelName = "nvme0n1", .wholeDisk = "nvme0n1"},
        {.kernelName = "nvme0n1p2", .wholeDisk = "nvme0n1"},
        {.kernelName = "sda", .wholeDisk = "sda"},
        {.kernelName = "sda1", .wholeDisk = "sda"},
    };
    EXPECT_EQ(devices, expected); // the dangling loop9 is left out

    // What the system-disk lock then concludes from them.
    const platform::BlockTopology topology{.devices = devices, .systemDevices = {"dm-0"}};
    EXPECT_TRUE(platform::isOnSystemDisk(topology, "nvme0n1"));
    EXPECT_TRUE(platform::isOnSystemDisk(topology, "nvme0n1p2"));
    EXPECT_FALSE(platform::isOnSystemDisk(topology, "sda1"));
    EXPECT_FALSE(platform::isOnSystemDisk(topology, "loop3"));
}

TEST(SysfsBlockDevices, AClassFolderThatCannotBeReadListsNothing)
{
    const QTemporaryDir root;
    const auto topology =
        platform::makeSysfsBlockTopologySource(root.path() + QStringLiteral("/no-fstab"), root.path() + QStringLiteral("/missing"))
            ->topology();
    EXPECT_TRUE(topology.devices.isEmpty());
    // With no device known, nothing can be shown to be apart from the system.
    EXPECT_TRUE(platform::isOnSystemDisk(topology, "sdb1"));
}

TEST(SysfsBlockDevices, AQuestionAboutOneDeviceReadsWhatLiesBeneathItOnly)
{
    const FakeSysfs sysfs;
    const auto lists = [&](const QStringList& question, const QString& name) {
        const auto devices = sysfs.source()->topologyFor(question).devices;
        return std::any_of(devices.cbegin(), devices.cend(), [&](const auto& node) { return node.kernelName == name; });
    };

    for (const char* name : {"dm-0", "nvme0n1p2", "nvme0n1"})
        EXPECT_TRUE(lists({"dm-0"}, name)) << name;
    for (const char* name : {"sda", "sda1", "loop3"})
        EXPECT_FALSE(lists({"dm-0"}, name)) << name;

    // Names that are no plain device name, or whose device went, are not found: the lock
    // then counts them as system devices.
    for (const QString& name : {QStringLiteral("loop9"), QStringLiteral("../block/sda"), QStringLiteral(".."), QString()}) {
        EXPECT_FALSE(lists({name}, name)) << qPrintable(name);
        EXPECT_FALSE(lists({name}, QStringLiteral("sda"))) << qPrintable(name);
    }
}
