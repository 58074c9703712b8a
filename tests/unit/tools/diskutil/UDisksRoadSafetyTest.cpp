/*
 * Runs rename and erase through runCommand with a fake block topology and a recording UDisks
 * client installed, and checks that both are refused before a call reaches the client. The fakes
 * have to be installed before the first command, and the topology is replaced for each case while
 * the recorder gathers calls over all of them.
 */
#include "platform/fake/FakeBlockTopology.h"
#include "platform/fake/RecordingUDisksClient.h"

#include "diskutil/DiskUtilOperations.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A loop device node that holds nothing: the lock is decided from the topology the test
// gives, and even a fault that let a command through would find no volume to act on.
QString someFreeLoopDevice()
{
    // Device nodes are neither regular files nor directories, so QDir lists them only with the
    // System filter.
    const QStringList names = QDir(QStringLiteral("/dev")).entryList({QStringLiteral("loop*")}, QDir::System);
    for (const QString& name : names) {
        const QString node = QStringLiteral("/dev/") + name;
        struct stat info {};
        // The pattern also matches /dev/loop-control, a character device, which S_ISBLK drops. A
        // loop device has a backing_file entry in sysfs only while a file is attached, so its
        // absence marks a free one.
        if (::stat(node.toUtf8().constData(), &info) == 0 && S_ISBLK(info.st_mode)
            && !QFileInfo::exists(QStringLiteral("/sys/block/%1/loop/backing_file").arg(name)))
            return node;
    }
    return {};
}

} // namespace

TEST(DiskUtilUDisksRoad, TheSystemDiskLockStandsInFrontOfUDisks2)
{
    const QString node = someFreeLoopDevice();
    if (node.isEmpty())
        GTEST_SKIP() << "no free loop device node here";
    // Topology entries use the kernel name: /dev/loop0 becomes loop0.
    const QString name = node.section(QLatin1Char('/'), -1);
    auto udisks = std::make_shared<platform::RecordingUDisksClient>();
    auto topology = std::make_shared<platform::FakeBlockTopologySource>();
    platform::UDisksClient::install(udisks);
    platform::BlockTopologySource::install(topology);

    struct Case {
        const char* what;
        platform::BlockTopology topology;
        const char* refusal;
    };
    // The first case lists the disk among the system devices. The second lists none but says the
    // search was incomplete, and that alone must refuse: not being listed proves nothing then.
    const Case cases[] = {
        {"on the system disk",
         {.devices = {{.kernelName = name, .wholeDisk = name}}, .systemDevices = {name}},
         "it is on a disk that carries the running system"},
        {"system disks not all found",
         {.devices = {{.kernelName = name, .wholeDisk = name}}, .isComplete = false},
         "the disks that carry the running system cannot all be found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        topology->setTopology(c.topology);
        const diskutil::ToolOutcome renamed = diskutil::runCommand(diskutil::RenameCommand{.node = node, .name = "X"});
        const diskutil::ToolOutcome erased =
            diskutil::runCommand(diskutil::EraseVolumeCommand{.format = "ExFAT", .name = "X", .node = node});
        EXPECT_FALSE(renamed.succeeded);
        EXPECT_EQ(renamed.line.toStdString(), "refusing to relabel " + node.toStdString() + ": " + c.refusal);
        EXPECT_FALSE(erased.succeeded);
        EXPECT_EQ(erased.line.toStdString(), "refusing to erase " + node.toStdString() + ": " + c.refusal);
    }
    // Looked at after the loop, so one check covers both commands in both cases.
    EXPECT_TRUE(udisks->calls().isEmpty()) << udisks->calls().join(", ").toStdString();
}
