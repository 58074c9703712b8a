/*
 * Runs the disk utility as a real process against UDisks2 and loop volumes, and checks what it
 * prints, its exit status and what is left behind. A test gets a bus, makes a volume through the
 * fixture, runs commands as a chosen user and then compares the tool's answer with two other
 * views: the mount table and the block device as UDisks2 reports it. The volumes belong to the
 * fixture until the test ends, so a loop has to leave its volume unmounted or under its own name
 * before the next round. Setup steps use ASSERT because the later checks mean nothing without
 * them.
 */
#include "UDisksDesktopFixture.h"

#include "support/QStringPrinting.h"

#include <QElapsedTimer>

using DiskUtilThroughUDisks = UDisksDesktopFixture;

namespace {

// One file system to try. The label does double duty: it is written into the volume and is also
// the name of the folder it gets mounted on.
struct VolumeCase {
    LoopVolume::Kind kind;
    const char* label;
    const char* type; // as UDisks2 probes it
    bool writable;    // NTFS is mounted read-only, as the system does; writing is the engine's
};

// The labels differ because the folder name follows from the label, so two rows with the same
// label would compete for the same mount point.
constexpr VolumeCase kVolumes[] = {
    {LoopVolume::Kind::exfat, "BLF EXFAT", "exfat", true},
    {LoopVolume::Kind::fat32, "BLF FAT", "vfat", true},
    {LoopVolume::Kind::ntfs, "BLF NTFS", "ntfs", false},
};

// Compares whole options, not substrings: in "rw,errors=remount-ro" a plain text search for "ro"
// would find a match, while the split list has no such item.
bool hasOption(const platform::MountEntry& entry, const char* option)
{
    return entry.options.split(QLatin1Char(',')).contains(QLatin1String(option));
}

} // namespace

TEST_F(DiskUtilThroughUDisks, MountsAndUnmountsEachFileSystemForTheDesktopUser)
{
    UDISKS_TEST_BUS_OR_SKIP(bus);
    for (const auto& c : kVolumes) {
        SCOPED_TRACE(c.label);
        auto* volume = makeVolume(*bus, c.kind, QLatin1String(c.label));
        ASSERT_TRUE(volume);
        // The exact path matters, since the tool prints it as its whole answer. For the first row
        // it is the user's folder under /media followed by "/BLF EXFAT", space included.
        const QString path = volumesFolder() + QLatin1Char('/') + QLatin1String(c.label);

        const auto mounted = diskutilAs(*bus, allowed(), {"mount", volume->devicePath()});
        ASSERT_EQ(mounted.exitStatus, 0) << mounted.output.toStdString();
        EXPECT_EQ(mounted.output, path);
        const auto entry = bus->mountAt(path);
        ASSERT_TRUE(entry);
        // nodev and nosuid keep device nodes and set-user-ID programs on a foreign volume from
        // taking effect when a desktop user mounts it.
        EXPECT_TRUE(hasOption(*entry, "nodev") && hasOption(*entry, "nosuid")) << entry->options.toStdString();
        EXPECT_EQ(entry->readOnly, !c.writable);
        if (c.writable) {
            // With sh -c the word after the script becomes $0, so "sh" fills that place and the
            // path arrives as $1. The quotes around $1 are needed because the labels contain a
            // space.
            const auto wrote = bus->runAs(allowed(), "/bin/sh", {"-c", "echo kept > \"$1/note.txt\"", "sh", path});
            EXPECT_EQ(wrote.exitStatus, 0) << "the user owns what is mounted for them: " << wrote.output.toStdString();
            // Asking for read-only on a volume that is mounted writable has to fail, not return
            // the existing mount, or the caller would believe that the volume is protected. NTFS
            // is left out because its mount is read-only already.
            const auto refused = diskutilAs(*bus, allowed(), {"mount", "readOnly", volume->devicePath()});
            EXPECT_NE(refused.exitStatus, 0) << "a writable mount is not read-only";
            EXPECT_TRUE(refused.output.contains("already mounted read/write")) << refused.output.toStdString();
        }
        // A plain mount of a mounted volume succeeds and answers with the mount point it already
        // has, so callers may repeat it.
        EXPECT_EQ(diskutilAs(*bus, allowed(), {"mount", volume->devicePath()}).output, path) << "mounted already";

        const auto unmounted = diskutilAs(*bus, allowed(), {"unmount", volume->devicePath()});
        EXPECT_EQ(unmounted.exitStatus, 0) << unmounted.output.toStdString();
        EXPECT_FALSE(bus->mountAt(path));

        // The read-only switch of the application: a read-only mount, then a forced unmount
        // by its mount point.
        const auto readOnly = diskutilAs(*bus, allowed(), {"mount", "readOnly", volume->devicePath()});
        ASSERT_EQ(readOnly.exitStatus, 0) << readOnly.output.toStdString();
        ASSERT_TRUE(bus->mountAt(readOnly.output));
        EXPECT_TRUE(bus->mountAt(readOnly.output)->readOnly);
        // Only the writable rows have a note to read back. It was written by echo with a newline
        // and still equals "kept", so the output arrives here without its line ending.
        if (c.writable) {
            EXPECT_EQ(bus->runAs(allowed(), "/bin/cat", {readOnly.output + "/note.txt"}).output, "kept");
        }
        const auto forced = diskutilAs(*bus, allowed(), {"unmount", "force", readOnly.output});
        EXPECT_EQ(forced.exitStatus, 0) << forced.output.toStdString();
        // Asks by device and not by path, so a mount left at some other folder would be noticed
        // too.
        EXPECT_TRUE(bus->mountPointsOf(volume->devicePath()).isEmpty());
    }
}

TEST_F(DiskUtilThroughUDisks, RenamesEachFileSystemAndMountsItAgainUnderTheNewName)
{
    UDISKS_TEST_BUS_OR_SKIP(bus);
    for (const auto& c : kVolumes) {
        SCOPED_TRACE(c.label);
        auto* volume = makeVolume(*bus, c.kind, QLatin1String(c.label));
        ASSERT_TRUE(volume);
        const auto mounted = diskutilAs(*bus, allowed(), {"mount", volume->devicePath()});
        ASSERT_EQ(mounted.exitStatus, 0) << mounted.output.toStdString();
        if (c.writable) {
            // The note is there to show later that the rename changed the label and did not make a
            // new file system.
            ASSERT_EQ(bus->runAs(allowed(), "/bin/sh", {"-c", "echo kept > \"$1/note.txt\"", "sh", mounted.output})
                          .exitStatus,
                      0);
        }

        // UDisks2 cannot relabel these while mounted: the volume goes down and comes back.
        const auto renamed = diskutilAs(*bus, allowed(), {"rename", volume->devicePath(), "BLF RENAMED"});
        ASSERT_EQ(renamed.exitStatus, 0) << renamed.output.toStdString();
        const QString path = volumesFolder() + QStringLiteral("/BLF RENAMED");
        EXPECT_EQ(renamed.output, path);
        // Reads the label from UDisks2, because the folder name alone would not prove that the
        // label on the volume changed.
        EXPECT_EQ(bus->block(volume->kernelName())->label, "BLF RENAMED");
        ASSERT_TRUE(bus->mountAt(path));
        // The mode has to survive the unmount and mount in the middle: the exFAT and FAT rows come
        // back writable, the NTFS row read-only.
        EXPECT_EQ(bus->mountAt(path)->readOnly, !c.writable) << "it comes back as it was";
        EXPECT_FALSE(bus->mountAt(mounted.output)) << "nothing stays at the old name";
        if (c.writable) {
            EXPECT_EQ(bus->runAs(allowed(), "/bin/cat", {path + "/note.txt"}).output, "kept");
        }

        // Unmounted, it is relabelled and stays unmounted.
        ASSERT_EQ(diskutilAs(*bus, allowed(), {"unmount", volume->devicePath()}).exitStatus, 0);
        const auto again = diskutilAs(*bus, allowed(), {"rename", volume->devicePath(), "BLF AGAIN"});
        EXPECT_EQ(again.exitStatus, 0) << again.output.toStdString();
        EXPECT_EQ(bus->block(volume->kernelName())->label, "BLF AGAIN");
        EXPECT_TRUE(bus->mountPointsOf(volume->devicePath()).isEmpty());

        // The file system's label rules stand in front of the daemon.
        const auto tooLong = diskutilAs(*bus, allowed(), {"rename", volume->devicePath(), QString(200, 'X')});
        EXPECT_NE(tooLong.exitStatus, 0);
        EXPECT_EQ(bus->block(volume->kernelName())->label, "BLF AGAIN");
    }
}

TEST_F(DiskUtilThroughUDisks, ErasesEachFileSystemIntoTheChosenFormatAndMountsIt)
{
    UDISKS_TEST_BUS_OR_SKIP(bus);
    // format is the word given to the tool and type is what UDisks2 finds afterwards. They differ:
    // "MS-DOS" must turn up as "vfat".
    struct Case {
        LoopVolume::Kind from;
        const char* label;
        const char* format;
        const char* newName;
        const char* type;
    };
    // Each row ends in another file system than it began with, so an erase that only changed the
    // label would fail the type check.
    const Case cases[] = {
        {LoopVolume::Kind::ntfs, "BLF NTFS", "ExFAT", "BLF ERASED", "exfat"},
        {LoopVolume::Kind::exfat, "BLF EXFAT", "MS-DOS", "BLF DOS", "vfat"},
        {LoopVolume::Kind::fat32, "BLF FAT", "ExFAT", "BLF EX", "exfat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto* volume = makeVolume(*bus, c.from, QLatin1String(c.label));
        ASSERT_TRUE(volume);
        // The volume is mounted on purpose: the erase has to take it down itself before it can
        // format the device.
        const auto mounted = diskutilAs(*bus, allowed(), {"mount", volume->devicePath()});
        ASSERT_EQ(mounted.exitStatus, 0) << mounted.output.toStdString();

        const auto erased = diskutilAs(*bus, allowed(), {"eraseVolume", c.format, c.newName, volume->devicePath()});
        ASSERT_EQ(erased.exitStatus, 0) << erased.output.toStdString();
        const QString path = volumesFolder() + QLatin1Char('/') + QLatin1String(c.newName);
        EXPECT_EQ(erased.output, path);
        const auto block = bus->block(volume->kernelName());
        ASSERT_TRUE(block);
        EXPECT_EQ(block->fileSystemType, c.type);
        EXPECT_EQ(block->label, c.newName);
        ASSERT_TRUE(bus->mountAt(path));
        // This holds for the row that starts as NTFS too. Its old mount was read-only, but the
        // mode belongs to the old file system and must not carry over to the new one.
        EXPECT_FALSE(bus->mountAt(path)->readOnly);
        // Writing as the user shows that the new root folder belongs to them and not to root,
        // under which formatting usually runs.
        const auto wrote = bus->runAs(allowed(), "/bin/sh", {"-c", "echo new > \"$1/fresh.txt\"", "sh", path});
        EXPECT_EQ(wrote.exitStatus, 0) << wrote.output.toStdString();
    }
}

TEST_F(DiskUtilThroughUDisks, EjectUnmountsEachFileSystemAndDetachesItsLoopDevice)
{
    UDISKS_TEST_BUS_OR_SKIP(bus);
    for (const auto& c : kVolumes) {
        SCOPED_TRACE(c.label);
        auto* volume = makeVolume(*bus, c.kind, QLatin1String(c.label));
        ASSERT_TRUE(volume);
        ASSERT_EQ(diskutilAs(*bus, allowed(), {"mount", volume->devicePath()}).exitStatus, 0);

        const auto ejected = diskutilAs(*bus, allowed(), {"eject", volume->devicePath()});
        EXPECT_EQ(ejected.exitStatus, 0) << ejected.output.toStdString();
        // Both halves are checked, because a device could lose its mount and still stay attached.
        EXPECT_TRUE(bus->mountPointsOf(volume->devicePath()).isEmpty());
        EXPECT_FALSE(volume->isAttached()) << "the loop device is let go of, as a drive is powered off";
    }
}

TEST_F(DiskUtilThroughUDisks, AVolumeInUseStaysMountedAndUnchanged)
{
    UDISKS_TEST_BUS_OR_SKIP(bus);
    auto* volume = makeVolume(*bus, LoopVolume::Kind::exfat, QStringLiteral("BLF BUSY"));
    ASSERT_TRUE(volume);
    const auto mounted = diskutilAs(*bus, allowed(), {"mount", volume->devicePath()});
    ASSERT_EQ(mounted.exitStatus, 0) << mounted.output.toStdString();
    ASSERT_EQ(bus->runAs(allowed(), "/bin/sh", {"-c", "echo kept > \"$1/note.txt\"", "sh", mounted.output}).exitStatus, 0);
    // The holder's shell has its working folder inside the mount, which is enough for the kernel
    // to report the volume as busy even with no file open.
    Holder holder(*bus, allowed(), mounted.output);
    // The holder learns a process id only after cd has succeeded, so from here on the volume is
    // certain to be in use and the commands below do not race with the shell's start.
    ASSERT_TRUE(holder.isHolding());

    // Rename and eraseVolume belong in this list because they must unmount first. They have to
    // stop at that step, before the label or the data is touched.
    const QStringList refusedCommands[] = {
        {"unmount", volume->devicePath()},
        {"unmount", "force", mounted.output}, // never lazily
        {"eject", volume->devicePath()},
        {"rename", volume->devicePath(), "BLF OTHER"},
        {"eraseVolume", "ExFAT", "BLF WIPED", volume->devicePath()},
    };
    // The mount is checked after each command and not once at the end, so a failure points to the
    // command that caused it.
    for (const auto& arguments : refusedCommands) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const auto refused = diskutilAs(*bus, allowed(), arguments);
        EXPECT_NE(refused.exitStatus, 0);
        EXPECT_TRUE(refused.output.startsWith("brindleaf-diskutil: ") && refused.output.contains("in use"))
            << refused.output.toStdString();
        EXPECT_TRUE(bus->mountAt(mounted.output));
        EXPECT_TRUE(volume->isAttached());
    }
    // The label and the note together show that neither the refused rename nor the refused erase
    // got as far as writing.
    EXPECT_EQ(bus->block(volume->kernelName())->label, "BLF BUSY");
    EXPECT_EQ(bus->runAs(allowed(), "/bin/cat", {mounted.output + "/note.txt"}).output, "kept");

    // Ends the process and waits for it, so that the long holder cannot disturb the unmount below.
    holder.release();
    // A program that only passes through does not make the unmount fail.
    ASSERT_EQ(diskutilAs(*bus, allowed(), {"mount", volume->devicePath()}).exitStatus, 0);
    // This holder sleeps for half a second only. The unmount is started while it is still there
    // and must outlast it instead of giving up at the first busy answer.
    Holder passing(*bus, allowed(), mounted.output, "0.5");
    ASSERT_TRUE(passing.isHolding());
    const auto unmounted = diskutilAs(*bus, allowed(), {"unmount", volume->devicePath()});
    EXPECT_EQ(unmounted.exitStatus, 0) << unmounted.output.toStdString();
    EXPECT_FALSE(bus->mountAt(mounted.output));
}

TEST_F(DiskUtilThroughUDisks, AUserThePolicyDoesNotNameIsRefusedAtOnceWithAClearLine)
{
    UDISKS_TEST_BUS_OR_SKIP(bus);
    auto* volume = makeVolume(*bus, LoopVolume::Kind::exfat, QStringLiteral("BLF MINE"));
    ASSERT_TRUE(volume);
    const auto mounted = diskutilAs(*bus, allowed(), {"mount", volume->devicePath()});
    ASSERT_EQ(mounted.exitStatus, 0) << mounted.output.toStdString();

    // refusal is the text right after the "brindleaf-diskutil: " prefix, so it names the step at
    // which the command was stopped.
    struct Case {
        QStringList arguments;
        const char* refusal;
    };
    // The rows share one refusal although the commands differ: the volume is mounted, so eject,
    // rename and eraseVolume begin with an unmount, and that is what the policy denies.
    const Case cases[] = {
        {{"unmount", volume->devicePath()}, "not allowed to unmount"},
        {{"unmount", "force", mounted.output}, "not allowed to unmount"},
        {{"eject", volume->devicePath()}, "not allowed to unmount"},
        {{"rename", volume->devicePath(), "BLF THEIRS"}, "not allowed to unmount"},
        {{"eraseVolume", "MS-DOS", "BLF THEIRS", volume->devicePath()}, "not allowed to unmount"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // A policy that asked for a password would leave the command waiting with nobody to
        // answer. The limit of 10 seconds tells such a wait from a plain refusal.
        QElapsedTimer clock;
        clock.start();
        const auto refused = diskutilAs(*bus, other(), c.arguments);
        EXPECT_LT(clock.elapsed(), 10000) << "a refusal does not wait for a password";
        EXPECT_NE(refused.exitStatus, 0);
        EXPECT_TRUE(refused.output.startsWith(QStringLiteral("brindleaf-diskutil: ") + QLatin1String(c.refusal)))
            << refused.output.toStdString();
        EXPECT_TRUE(refused.output.contains("the system's policy refused this user")) << refused.output.toStdString();
        EXPECT_TRUE(bus->mountAt(mounted.output)) << "nothing changed";
    }
    EXPECT_EQ(bus->block(volume->kernelName())->label, "BLF MINE");

    // Not mounted: the mount itself is refused.
    ASSERT_EQ(diskutilAs(*bus, allowed(), {"unmount", volume->devicePath()}).exitStatus, 0);
    const auto refused = diskutilAs(*bus, other(), {"mount", volume->devicePath()});
    EXPECT_NE(refused.exitStatus, 0);
    EXPECT_TRUE(refused.output.startsWith("brindleaf-diskutil: not allowed to mount " + volume->devicePath()))
        << refused.output.toStdString();
    EXPECT_TRUE(bus->mountPointsOf(volume->devicePath()).isEmpty());
}

TEST_F(DiskUtilThroughUDisks, WithoutUDisks2AUserIsToldThatOnlyRootCan)
{
    UDISKS_TEST_BUS_OR_SKIP(bus);
    auto* volume = makeVolume(*bus, LoopVolume::Kind::exfat, QStringLiteral("BLF NOBUS"));
    ASSERT_TRUE(volume);
    // Only the environment of the started tool points to this socket path. The real bus keeps
    // running, so the test can still ask it for the label and mounts at the end.
    const QString noBus = QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS=unix:path=") + bus->stateFolder() + "/no-bus";
    for (const QStringList& arguments : {QStringList{"mount", volume->devicePath()},
                                         QStringList{"rename", volume->devicePath(), "BLF X"},
                                         QStringList{"eraseVolume", "ExFAT", "BLF X", volume->devicePath()}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        // env sets the variable and then starts the tool, still as the desktop user, since the
        // message is meant for someone who is not root.
        const auto refused = bus->runAs(allowed(), "/usr/bin/env",
                                        QStringList{noBus, platform::ToolTable::shared()->diskutil} + arguments);
        EXPECT_NE(refused.exitStatus, 0);
        EXPECT_TRUE(refused.output.contains("UDisks2 is not running on the system bus, and without it only root can"))
            << refused.output.toStdString();
    }
    EXPECT_EQ(bus->block(volume->kernelName())->label, "BLF NOBUS");
    EXPECT_TRUE(bus->mountPointsOf(volume->devicePath()).isEmpty());
}

TEST_F(DiskUtilThroughUDisks, RootMountsThroughUDisks2AndForTheUserWhoAskedThroughSudo)
{
    UDISKS_TEST_BUS_OR_SKIP(bus);
    auto* volume = makeVolume(*bus, LoopVolume::Kind::exfat, QStringLiteral("BLF SUDO"));
    ASSERT_TRUE(volume);
    const QString diskutil = platform::ToolTable::shared()->diskutil;

    const auto asRoot = bus->runAs("root", diskutil, {"mount", volume->devicePath()});
    ASSERT_EQ(asRoot.exitStatus, 0) << asRoot.output.toStdString();
    EXPECT_EQ(asRoot.output, "/media/root/BLF SUDO");
    // The tool's printed path alone would not tell who did the mounting. UDisks2 listing the same
    // single mount point shows that it knows of it.
    EXPECT_EQ(bus->block(volume->kernelName())->mountPoints, QStringList{"/media/root/BLF SUDO"}) << "UDisks2 mounted it";
    // Without this the next mount would find the volume mounted already and answer with root's
    // folder.
    ASSERT_EQ(bus->runAs("root", diskutil, {"unmount", volume->devicePath()}).exitStatus, 0);

    // UDisks2 would mount for root; the volume is the user's, in the user's folder.
    const auto forUser =
        bus->runAs("root", "/usr/bin/env", {QStringLiteral("SUDO_USER=") + allowed(), diskutil, "mount", volume->devicePath()});
    ASSERT_EQ(forUser.exitStatus, 0) << forUser.output.toStdString();
    EXPECT_EQ(forUser.output, volumesFolder() + "/BLF SUDO");
    // Prints the numeric owner of the mounted folder, which has to be the user who asked and not 0
    // for root.
    EXPECT_EQ(bus->runAs("root", "/usr/bin/stat", {"-c", "%u", forUser.output}).output, "4242");
    const auto unmounted = diskutilAs(*bus, "root", {"unmount", forUser.output});
    EXPECT_EQ(unmounted.exitStatus, 0) << unmounted.output.toStdString();
    EXPECT_TRUE(bus->mountPointsOf(volume->devicePath()).isEmpty());
}
