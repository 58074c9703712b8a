/*
 * Feeds hand-written mount table lines to the rules that decide which mounts count as volumes, so
 * no real mount is needed. The tests go from a single line, to a whole table with mounts on top of
 * each other, to repeated questions about a changing table. The last test joins two parts of the
 * program: the description made from a file system type must be understood by the disk monitor's
 * parser.
 */
#include "monitor/DiskMonitorService.h"
#include "platform/VolumePaths.h"
#include "platform/linux/BlockDeviceInfo.h"
#include "platform/linux/VisibleMounts.h"

#include <gtest/gtest.h>

namespace {

using platform::MountTableLine;

// Builds a table line. The network flag is worked out from the type by the platform's own
// function, while the pseudo flag must be passed by the caller. A root of "/" means the file
// system is mounted whole; another root marks a bind of something inside it.
MountTableLine line(const char* target, const char* source, const char* type, const char* root = "/",
                    bool pseudo = false)
{
    return MountTableLine{.target = target, .source = source, .typeName = type, .root = root, .isPseudo = pseudo,
                          .isNetwork = platform::isNetworkFileSystemType(QString::fromUtf8(type))};
}

TEST(VisibleMountsTest, HidesWhatIsNotADriveOrShare)
{
    // Built from the platform's own prefix, so the row below follows it if that folder changes.
    const QString tempChild = platform::temporaryMountRootPrefix() + "WIN";
    // Several rows differ in one respect that decides. /dev/vda with ext4 is shown at "/" but
    // hidden where its root is a path such as "/home/alice/www". Plain "fuse" flagged as pseudo is
    // shown when its source is /dev/loop1 and hidden when its source is just "fuse".
    const struct {
        MountTableLine line;
        bool visible;
    } cases[] = {
        {line("/", "/dev/vda", "ext4"), true},
        {line("/", "overlay", "overlay", "/", true), true}, // a container's root is still the root
        {line("/boot/efi", "/dev/vda1", "vfat"), true},
        {line("/media/alice/STICK", "/dev/sdb1", "vfat"), true},
        {line("/run/media/alice/STICK", "/dev/sdb1", "exfat"), true},
        {line("/media/alice/WIN", "/dev/sdc1", "fuseblk"), true},
        {line("/mnt/nas", "//nas/share", "cifs"), true},
        {line("/mnt/export", "server:/export", "nfs4"), true},
        {line("/home/alice/remote", "alice@host:", "fuse.sshfs"), true},
        {line("/media/alice/FAT", "fusefat", "fuse.fusefat"), true},
        // fusefat may mount as plain "fuse" naming its device; libmount calls that pseudo.
        {line("/media/alice/CARD", "/dev/loop1", "fuse", "/", true), true},
        {line("/sys/fs/fuse/connections", "fusectl", "fusectl", "/", true), false},
        {line("/mnt/other", "fuse", "fuse", "/", true), false},
        {line(qPrintable(tempChild), "ntfs-3g", "fuse.ntfs-3g"), true},
        {line("/proc", "proc", "proc", "/", true), false},
        {line("/sys/fs/cgroup", "cgroup2", "cgroup2", "/", true), false},
        {line("/dev/shm", "tmpfs", "tmpfs", "/", true), false},
        {line("/run/user/1000", "tmpfs", "tmpfs", "/", true), false},
        {line("/run/user/1000/gvfs", "gvfsd-fuse", "fuse.gvfsd-fuse"), false},
        {line("/etc/hosts", "/dev/vda", "ext4", "/var/lib/docker/containers/x/hosts"), false}, // bind of a file
        {line("/srv/www", "/dev/vda", "ext4", "/home/alice/www"), false},                      // bind of a folder
        {line("/snap/core22/1380", "/dev/loop5", "squashfs"), false},
        {line("/mnt/fuse", "somefs", "fuse.somefs"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::isVisibleVolume(c.line), c.visible) << c.line.target.toStdString();
}

TEST(VisibleMountsTest, AMountOnTopReplacesTheOneBelowInItsPlace)
{
    // Lines stand in mount order, so a later line covers an earlier one with the same target. The
    // exfat A takes the second place, held by the vfat A. The tmpfs over B is not a volume itself,
    // and the covered B must not show through, so two of five lines remain.
    const auto volumes = platform::visibleVolumes({
        line("/", "/dev/vda", "ext4"),
        line("/media/alice/A", "/dev/sdb1", "vfat"),
        line("/media/alice/B", "/dev/sdc1", "vfat"),
        line("/media/alice/A", "/dev/sdd1", "exfat"),
        line("/media/alice/B", "tmpfs", "tmpfs", "/", true), // hides B
    });
    // Fatal on a mismatch, because the lines below index into the list.
    ASSERT_EQ(volumes.size(), 2);
    EXPECT_EQ(volumes[0].path, "/");
    EXPECT_EQ(volumes[1].path, "/media/alice/A");
    EXPECT_EQ(volumes[1].source, "/dev/sdd1");
    EXPECT_EQ(volumes[1].typeName, "exfat");
}

// The volumes of the table last asked about are kept for the same table: a table changed since
// (a mount added, one gone) must give its own volumes, never the kept ones.
TEST(VisibleMountsTest, AChangedTableGivesItsOwnVolumes)
{
    QList<MountTableLine> table{line("/", "/dev/vda", "ext4"), line("/media/alice/A", "/dev/sdb1", "vfat")};
    // Reduces the volumes to their paths, in order, so one comparison covers count, order and
    // membership.
    const auto paths = [](const QList<platform::VolumeMount>& volumes) {
        QStringList out;
        for (const auto& volume : volumes)
            out.append(volume.path);
        return out;
    };
    EXPECT_EQ(paths(platform::visibleVolumes(table)), QStringList({"/", "/media/alice/A"}));
    // The same table again: an answer that was kept must equal the one worked out first.
    EXPECT_EQ(paths(platform::visibleVolumes(table)), QStringList({"/", "/media/alice/A"}));

    // QList shares its data between copies until one is changed. The append below therefore gives
    // the table its own data and leaves this copy with the two original lines.
    const QList<MountTableLine> before = table; // shares the data, until the table changes
    table.append(line("/media/alice/B", "/dev/sdc1", "exfat"));
    EXPECT_EQ(paths(platform::visibleVolumes(table)), QStringList({"/", "/media/alice/A", "/media/alice/B"}));
    // Index 1 is A, so "/" and B remain.
    table.removeAt(1);
    EXPECT_EQ(paths(platform::visibleVolumes(table)), QStringList({"/", "/media/alice/B"}));
    // The table asked about just before also has two lines, so telling tables apart by length
    // alone would wrongly give B here.
    EXPECT_EQ(paths(platform::visibleVolumes(before)), QStringList({"/", "/media/alice/A"}));
}

// The descriptions the platform gives must read back as the right format in the scan.
TEST(VisibleMountsTest, FormatDescriptionsParseBackToTheirFormat)
{
    const struct {
        const char* type;
        // No value stands for a version that is not known; among these rows it is given for vfat
        // alone.
        std::optional<QString> version;
        FileSystemFormat format;
    } cases[] = {
        {"ntfs", std::nullopt, FileSystemFormat::ntfs},
        {"ntfs3", std::nullopt, FileSystemFormat::ntfs},
        {"exfat", std::nullopt, FileSystemFormat::exfat},
        {"vfat", QString("FAT32"), FileSystemFormat::fat32},
        {"vfat", QString("FAT16"), FileSystemFormat::fat32},
        {"hfsplus", std::nullopt, FileSystemFormat::hfsPlus},
        {"apfs", std::nullopt, FileSystemFormat::apfs},
        {"cifs", std::nullopt, FileSystemFormat::smb},
        {"smb3", std::nullopt, FileSystemFormat::smb},
        {"nfs4", std::nullopt, FileSystemFormat::nfs},
        {"davfs", std::nullopt, FileSystemFormat::webdav},
        {"afpfs", std::nullopt, FileSystemFormat::afp},
        {"ext4", std::nullopt, FileSystemFormat::other},
        {"btrfs", std::nullopt, FileSystemFormat::other},
        {"xfs", std::nullopt, FileSystemFormat::other},
    };
    // Goes from type to description to format, so a change to the wording on one side alone fails
    // here.
    for (const auto& c : cases)
        EXPECT_EQ(DiskMonitorService::parseFileSystemFormat(platform::formatDescriptionForType(c.type, c.version)),
                  c.format)
            << c.type;
    // FAT16 and FAT32 both parse to the same format above, so the round trip cannot tell them
    // apart; the exact texts are checked here.
    EXPECT_EQ(platform::formatDescriptionForType("vfat", QString("FAT16")), "MS-DOS (FAT)");
    EXPECT_EQ(platform::formatDescriptionForType("vfat", QString("FAT32")), "MS-DOS (FAT32)");
}

} // namespace
