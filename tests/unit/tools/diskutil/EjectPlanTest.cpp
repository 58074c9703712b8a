/*
 * Checks how the disk tool decides on an eject before it does anything, and how it picks the line
 * that explains a failed program. planEject() takes the disk's name, its members and the machine's
 * block devices, and returns either the ordered steps or the text of a refusal. Since the whole
 * answer is computed first, one busy partition can stop the eject while its siblings are still
 * mounted.
 */
#include "support/QStringPrinting.h"

#include "diskutil/EjectPlan.h"
#include "diskutil/ToolSupport.h"

#include <gtest/gtest.h>

using namespace diskutil;

namespace {

// Two disks with two partitions each; every entry gives a device and the disk it belongs to. By
// default the system lives on sda2, which makes sda the disk to refuse. With complete false, not
// all system disks could be traced, and any eject is refused.
platform::BlockTopology machine(QStringList systemDevices = {QStringLiteral("sda2")}, bool complete = true)
{
    return {.devices = {{"sda", "sda", {}}, {"sda1", "sda", {}}, {"sda2", "sda", {}}, {"sdb", "sdb", {}},
                        {"sdb1", "sdb", {}}, {"sdb2", "sdb", {}}},
            .systemDevices = std::move(systemDevices),
            .isComplete = complete};
}

// Each mount pairs a mount point with the text of what is using it; an empty second part means
// idle.
EjectMember member(const QString& name, QList<EjectMember::Mount> mounts = {})
{
    return {.kernelName = name, .node = "/dev/" + name, .mounts = std::move(mounts)};
}

} // namespace

TEST(DiskUtilEjectPlan, AllOrNothingAndNeverTheSystemDisk)
{
    struct Case {
        const char* what;
        EjectFacts facts;
        std::variant<EjectSteps, QString> expected;
    };
    // The disk itself is listed as a member beside its partitions.
    const EjectMember idleDisk = member("sdb");
    const EjectMember idleFirst = member("sdb1", {{"/media/u/A", ""}});
    const EjectMember busySecond = member("sdb2", {{"/media/u/B", "sleep (42)"}});
    EjectMember swapSecond = member("sdb2");
    swapSecond.isActiveSwap = true;
    EjectMember heldSecond = member("sdb2");
    heldSecond.holders = {"dm-0"};
    // In the first case sdb2 is mounted twice, so it yields two unmounts, after the one for sdb1.
    // In the swap case of the running system, sdb is refused through sdb2, which only the topology
    // names and not the members.
    const Case cases[] = {
        {"two idle partitions go in order, then the disk",
         {"sdb", {idleDisk, idleFirst, member("sdb2", {{"/media/u/B", ""}, {"/mnt/b", ""}})}, machine()},
         EjectSteps{.unmounts = {{"sdb1", "/media/u/A"}, {"sdb2", "/media/u/B"}, {"sdb2", "/mnt/b"}}, .diskName = "sdb"}},
        {"a busy sibling refuses the whole disk before the idle one goes",
         {"sdb", {idleDisk, idleFirst, busySecond}, machine()},
         QStringLiteral("/dev/sdb2 is busy: /media/u/B is in use by sleep (42)")},
        {"a swap partition refuses the disk", {"sdb", {idleDisk, idleFirst, swapSecond}, machine()},
         QStringLiteral("/dev/sdb2 is in use as swap")},
        {"something built on a partition refuses the disk", {"sdb", {idleDisk, idleFirst, heldSecond}, machine()},
         QStringLiteral("/dev/sdb2 is in use by dm-0")},
        {"the disk of the running system", {"sda", {member("sda"), member("sda1", {{"/media/u/C", ""}})}, machine()},
         QStringLiteral("refusing to eject /dev/sda: it is a disk that carries the running system")},
        {"a disk the system lives on through its swap", {"sdb", {idleDisk, idleFirst}, machine({"sda2", "sdb2"})},
         QStringLiteral("refusing to eject /dev/sdb: it is a disk that carries the running system")},
        {"system disks that cannot all be traced", {"sdb", {idleDisk, idleFirst}, machine({"sda2"}, false)},
         QStringLiteral("refusing to eject /dev/sdb: the disks that carry the running system cannot all be found")},
        {"a disk with nothing mounted only lets go", {"sdb", {idleDisk, member("sdb1")}, machine()},
         EjectSteps{.unmounts = {}, .diskName = "sdb"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(planEject(c.facts), c.expected) << c.what;
}

TEST(DiskUtilToolRun, TheReasonIsTheLastLineThatIsNoWarning)
{
    struct Case {
        QStringList lines;
        const char* reason;
    };
    // Of two lines the warning is skipped and the error returned. A warning that stands alone is
    // still given, being the only explanation there is, and no output gives an empty reason.
    const Case cases[] = {
        {{"fatlabel: warning - lowercase labels might not work properly on some systems",
          "fatlabel: labels can't start with a space character"},
         "fatlabel: labels can't start with a space character"},
        {{"umount: /media/u/A: target is busy."}, "umount: /media/u/A: target is busy."},
        {{"mkfs.exfat: Warning: something odd"}, "mkfs.exfat: Warning: something odd"},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ((ToolRun{.exitStatus = 1, .lines = c.lines}.reason()), QString::fromUtf8(c.reason));
}
