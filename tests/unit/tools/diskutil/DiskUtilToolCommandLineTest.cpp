/*
 * Tests the parts of the disk tool that decide without touching a device: reading the command
 * line, turning a label into a folder name, claiming a free mount point and choosing the program
 * that mounts. Each gets its facts as plain arguments and returns a value, and claimMountPoint()
 * reaches the file system only through a callback. That lets tables of input and expected result
 * cover the rules with no disk, root rights or mount.
 */
#include "support/QStringPrinting.h"

#include "diskutil/DiskUtilCommand.h"
#include "diskutil/MountPointNaming.h"
#include "diskutil/MountPlan.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace diskutil;

TEST(DiskUtilToolCommandLine, ReadsEachVerbWithItsFlag)
{
    struct Case {
        QStringList arguments;
        Command command;
    };
    const Case cases[] = {
        {{"unmount", "/media/u/USB"}, UnmountCommand{.target = "/media/u/USB", .force = false}},
        {{"unmount", "force", "/dev/sdb1"}, UnmountCommand{.target = "/dev/sdb1", .force = true}},
        // The flag is only a flag in first place; a target may have any name.
        {{"unmount", "force", "force"}, UnmountCommand{.target = "force", .force = true}},
        {{"unmount", "My Disk"}, UnmountCommand{.target = "My Disk", .force = false}},
        {{"mount", "/dev/loop3"}, MountCommand{.node = "/dev/loop3", .readOnly = false}},
        {{"mount", "readOnly", "/dev/loop3"}, MountCommand{.node = "/dev/loop3", .readOnly = true}},
        {{"eject", "/dev/sdb"}, EjectCommand{.node = "/dev/sdb"}},
    };
    for (const auto& c : cases) {
        // The result holds either a command or a usage error, so the alternative is asserted
        // before std::get, which would throw on the wrong one.
        const auto parsed = parseCommandLine(c.arguments);
        ASSERT_TRUE(std::holds_alternative<Command>(parsed)) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(std::get<Command>(parsed) == c.command) << c.arguments.join(' ').toStdString();
    }
}

TEST(DiskUtilToolCommandLine, RefusesWhatItCannotRead)
{
    // The lists fail for an unknown verb, a missing or empty target, or one target too many. In
    // "unmount force" the word is taken as the flag, which leaves no target, and eject has no
    // flag, so "force" there counts as an extra target.
    const QStringList cases[] = {
        {},
        {"format", "/dev/sdb1"},
        {"Unmount", "/dev/sdb1"},   // verbs are exact
        {"unmount"},
        {"unmount", "force"},
        {"unmount", ""},
        {"unmount", "/a", "/b"},
        {"mount", "readOnly"},
        {"mount", "ro", "/dev/sdb1"}, // not the flag: two targets
        {"eject"},
        {"eject", "force", "/dev/sdb"},
    };
    for (const auto& arguments : cases) {
        const auto parsed = parseCommandLine(arguments);
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << arguments.join(' ').toStdString();
        const QString message = std::get<UsageError>(parsed).message;
        EXPECT_FALSE(message.contains('\n')) << "one line on standard error";
        EXPECT_TRUE(message.contains(usageText()));
    }
}

TEST(DiskUtilToolMountPoint, LabelsBecomeOneSafeFolderName)
{
    struct Case {
        const char* label;
        const char* name;
    };
    // Slashes and control characters each become an underscore. The names "." and ".." are
    // replaced whole because they mean folders, while "..." is an ordinary name and stays. A label
    // that is empty or only spaces falls back to the second argument, here "loop3".
    const Case cases[] = {
        {"Backup", "Backup"},
        {"My Photos, 2024", "My Photos, 2024"},
        {"a/b", "a_b"},
        {"../../etc", ".._.._etc"},
        {"..", "__"},
        {".", "_"},
        {"...", "..."},
        {"", "loop3"},
        {"   ", "loop3"},
        {"line\nbreak\ttab", "line_break_tab"},
        {"資料碟", "資料碟"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mountFolderName(QString::fromUtf8(c.label), QStringLiteral("loop3")), QString::fromUtf8(c.name)) << c.label;

    // Long labels are cut to fit a file name, never inside a character.
    const QString longLabel = QString::fromUtf8("磁") .repeated(128);
    // The limit is in UTF-8 bytes, not characters. This sign takes three bytes, so 128 of them
    // make 384, and at most 80 fit into 240.
    const QString cut = mountFolderName(longLabel, QStringLiteral("loop3"));
    EXPECT_LE(cut.toUtf8().size(), 240);
    EXPECT_TRUE(longLabel.startsWith(cut));
    const QString emoji = QString::fromUtf8("😀").repeated(100);
    // An emoji is two UTF-16 units in a QString. Ending on the first of them would mean the cut
    // fell inside a pair.
    EXPECT_FALSE(mountFolderName(emoji, QStringLiteral("x")).back().isHighSurrogate());
}

TEST(DiskUtilToolMountPoint, TheFirstNameThatCanBeCreatedIsTaken)
{
    // The set existing holds folders that are already there, failing those that cannot be made,
    // and chosen the path expected, or nothing if the search gives up.
    struct Case {
        QSet<QString> existing;
        QSet<QString> failing;
        std::optional<QString> chosen;
    };
    // The plain name is tried first, then " 1", " 2" and so on. With USB, USB 1 and USB 2 taken,
    // the fourth try creates USB 3. A taken "USB 1" does not matter while "USB" itself is free.
    const Case cases[] = {
        {{}, {}, "/media/u/USB"},
        {{"/media/u/USB"}, {}, "/media/u/USB 1"},
        {{"/media/u/USB", "/media/u/USB 1", "/media/u/USB 2"}, {}, "/media/u/USB 3"},
        {{"/media/u/USB 1"}, {}, "/media/u/USB"},
        // A folder that cannot be made for another reason ends the search: nothing is mounted.
        {{"/media/u/USB"}, {"/media/u/USB 1"}, std::nullopt},
    };
    for (const auto& c : cases) {
        QStringList tried;
        const auto chosen = claimMountPoint("/media/u", "USB", [&](const QString& path) {
            tried.append(path);
            if (c.failing.contains(path))
                return FolderClaim::failed;
            return c.existing.contains(path) ? FolderClaim::exists : FolderClaim::created;
        });
        EXPECT_EQ(chosen, c.chosen);
        // removeDuplicates() returns how many entries it removed, so zero means that no path was
        // tried twice.
        EXPECT_EQ(tried.removeDuplicates(), 0) << "each name is tried once";
    }
    int calls = 0;
    // With each name taken the search must still end: it gives up after 1000 tries, the plain name
    // included.
    EXPECT_EQ(claimMountPoint("/media/u", "USB", [&](const QString&) { ++calls; return FolderClaim::exists; }), std::nullopt);
    EXPECT_EQ(calls, 1000);
}

TEST(DiskUtilToolMountPlan, KernelDriverFirstThenFuseNTFSAlwaysReadOnly)
{
    const platform::ToolTable tools{.mount = "/usr/bin/mount",
                                    .ntfs3g = "/usr/bin/ntfs-3g",
                                    .mountExfatFuse = "/usr/sbin/mount.exfat-fuse",
                                    .fusefat = "/usr/bin/fusefat"};
    // readOnly is what the caller asks for and kernel whether the kernel has a driver. The plan's
    // own last field is what results, and the two can differ: NTFS asked for as writable is still
    // planned read-only.
    struct Case {
        const char* type;
        bool readOnly;
        bool kernel;
        std::optional<MountPlan> plan;
    };
    const QString n = "/dev/sdb1";
    const QString m = "/media/u/X";
    // With a kernel driver the plan is mount with -t, where ntfs becomes ntfs3; without one it is
    // the FUSE program for that type. ext4 has no such program here and apfs has no plan either.
    // ext4 gets no uid or gid because it stores owners itself, unlike the FAT family. nodev and
    // nosuid appear in each plan.
    const Case cases[] = {
        {"ntfs", false, false, MountPlan{"/usr/bin/ntfs-3g", {"-o", "ro,nodev,nosuid,uid=1000,gid=100", n, m}, true}},
        {"ntfs", true, false, MountPlan{"/usr/bin/ntfs-3g", {"-o", "ro,nodev,nosuid,uid=1000,gid=100", n, m}, true}},
        {"ntfs", false, true, MountPlan{"/usr/bin/mount", {"-t", "ntfs3", "-o", "ro,nodev,nosuid,uid=1000,gid=100", n, m}, true}},
        {"exfat", false, false, MountPlan{"/usr/sbin/mount.exfat-fuse", {"-o", "nodev,nosuid,uid=1000,gid=100", n, m}, false}},
        {"exfat", true, false, MountPlan{"/usr/sbin/mount.exfat-fuse", {"-o", "ro,nodev,nosuid,uid=1000,gid=100", n, m}, true}},
        {"exfat", false, true, MountPlan{"/usr/bin/mount", {"-t", "exfat", "-o", "nodev,nosuid,uid=1000,gid=100", n, m}, false}},
        {"vfat", false, false,
         MountPlan{"/usr/bin/fusefat", {"-o", "rw+,nodev,nosuid,uid=1000,gid=100,allow_other,fsname=/dev/sdb1", n, m}, false}},
        {"vfat", true, false,
         MountPlan{"/usr/bin/fusefat", {"-o", "ro,nodev,nosuid,uid=1000,gid=100,allow_other,fsname=/dev/sdb1", n, m}, true}},
        {"vfat", true, true, MountPlan{"/usr/bin/mount", {"-t", "vfat", "-o", "ro,nodev,nosuid,uid=1000,gid=100", n, m}, true}},
        {"ext4", false, true, MountPlan{"/usr/bin/mount", {"-t", "ext4", "-o", "nodev,nosuid", n, m}, false}},
        {"ext4", true, true, MountPlan{"/usr/bin/mount", {"-t", "ext4", "-o", "ro,nodev,nosuid", n, m}, true}},
        {"ext4", false, false, std::nullopt},
        {"apfs", false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto plan = mountPlan({.fileSystemType = c.type, .readOnly = c.readOnly, .kernelHasDriver = c.kernel,
                                     .node = n, .mountPoint = m, .uid = 1000, .gid = 100},
                                    tools);
        EXPECT_EQ(plan.has_value(), c.plan.has_value()) << c.type;
        // A plan on one side only has been reported just above, and an empty optional must not be
        // dereferenced.
        if (plan && c.plan) {
            EXPECT_EQ(plan->program, c.plan->program) << c.type;
            EXPECT_EQ(plan->arguments, c.plan->arguments) << c.type << c.readOnly << c.kernel;
            EXPECT_EQ(plan->readOnly, c.plan->readOnly) << c.type;
        }
    }
}
