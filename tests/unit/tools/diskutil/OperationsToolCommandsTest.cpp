/*
 * Checks three steps of the disk tool by comparing values: words become a typed command or a usage
 * error, a format name becomes a file system or a refusal text, and a file system with its node
 * and name becomes a ToolCall or nothing. A failed step is part of the result, as the other
 * variant alternative or an empty optional, so each test covers the accepted and the refused side
 * alike.
 */
#include "diskutil/DiskUtilCommand.h"
#include "diskutil/LabelToolPlans.h"

#include <gtest/gtest.h>

namespace {

using namespace diskutil;

// Fixed paths, so the expected calls can be written out literally and don't depend on what the
// machine has installed.
platform::ToolTable tools()
{
    platform::ToolTable table;
    table.mkfsExfat = "/sbin/mkfs.exfat";
    table.mkfsFat = "/sbin/mkfs.fat";
    table.exfatlabel = "/sbin/exfatlabel";
    table.fatlabel = "/sbin/fatlabel";
    table.ntfslabel = "/sbin/ntfslabel";
    return table;
}

TEST(OperationsToolCommandsTest, RenameAndEraseVolumeReadTheirOperandsInOrder)
{
    // rename takes the node first, eraseVolume takes it last. Wrapping the expected command in the
    // variant makes the comparison check both which alternative was chosen and each of its fields.
    EXPECT_EQ(parseCommandLine({"rename", "/dev/sdb1", "New Name"}),
              (std::variant<Command, UsageError>(RenameCommand{.node = "/dev/sdb1", .name = "New Name"})));
    EXPECT_EQ(parseCommandLine({"eraseVolume", "MS-DOS", "CARD", "/dev/sdb1"}),
              (std::variant<Command, UsageError>(EraseVolumeCommand{.format = "MS-DOS", .name = "CARD", .node = "/dev/sdb1"})));

    // One operand too few, one too many, and an empty one in the right number of words: counting
    // alone would let the empty name and the empty format through.
    const QStringList malformed[] = {
        {"rename", "/dev/sdb1"},
        {"rename", "/dev/sdb1", "a", "b"},
        {"rename", "/dev/sdb1", ""},
        {"eraseVolume", "ExFAT", "/dev/sdb1"},
        {"eraseVolume", "", "X", "/dev/sdb1"},
    };
    for (const auto& words : malformed) {
        const auto parsed = parseCommandLine(words);
        // Must stop the test here, since std::get on the wrong alternative throws.
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << words.join(' ').toStdString();
        EXPECT_TRUE(std::get<UsageError>(parsed).message.contains("usage:")) << words.join(' ').toStdString();
    }
}

TEST(OperationsToolCommandsTest, LabelAndEraseToolsGetTheNodeAndTheNameAsSeparateArguments)
{
    const auto table = tools();
    struct Case {
        std::optional<ToolCall> call;
        std::optional<ToolCall> expected;
    };
    // Arguments are a list, not a shell line, so quotes and $(x) in a name must arrive unchanged
    // inside one argument. The node comes first for the label tools and last for the mkfs tools.
    // NTFS can be relabelled but not erased to, so the same format yields a call in one function
    // and nullopt in the other.
    const Case cases[] = {
        {relabelCall(FileSystemFormat::ntfs, "/dev/sdb1", "My Disk", table), ToolCall{"/sbin/ntfslabel", {"/dev/sdb1", "My Disk"}}},
        {relabelCall(FileSystemFormat::exfat, "/dev/sdb1", "a'b \"c\" $(x)", table),
         ToolCall{"/sbin/exfatlabel", {"/dev/sdb1", "a'b \"c\" $(x)"}}},
        {relabelCall(FileSystemFormat::fat32, "/dev/loop3", "CARD", table), ToolCall{"/sbin/fatlabel", {"/dev/loop3", "CARD"}}},
        {relabelCall(FileSystemFormat::apfs, "/dev/sdb1", "X", table), std::nullopt},
        {eraseCall(FileSystemFormat::exfat, "/dev/sdb1", "Photos", table),
         ToolCall{"/sbin/mkfs.exfat", {"-L", "Photos", "/dev/sdb1"}}},
        {eraseCall(FileSystemFormat::fat32, "/dev/sdb1", "CARD", table),
         ToolCall{"/sbin/mkfs.fat", {"-F", "32", "-n", "CARD", "/dev/sdb1"}}},
        {eraseCall(FileSystemFormat::ntfs, "/dev/sdb1", "X", table), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.call, c.expected);

    // The input is a Linux file system type, where FAT is called vfat. An unsupported type gives
    // nullopt, not a default format.
    EXPECT_EQ(relabelableFormat("vfat"), FileSystemFormat::fat32);
    EXPECT_EQ(relabelableFormat("exfat"), FileSystemFormat::exfat);
    EXPECT_EQ(relabelableFormat("ntfs"), FileSystemFormat::ntfs);
    EXPECT_EQ(relabelableFormat("ext4"), std::nullopt);
}

TEST(OperationsToolCommandsTest, MacFormatsAreRefusedByNameAndUnknownNamesSaySo)
{
    EXPECT_EQ(eraseFormatNamed("ExFAT"), (std::variant<FileSystemFormat, QString>(FileSystemFormat::exfat)));
    EXPECT_EQ(eraseFormatNamed("exfat"), (std::variant<FileSystemFormat, QString>(FileSystemFormat::exfat)));
    EXPECT_EQ(eraseFormatNamed("MS-DOS"), (std::variant<FileSystemFormat, QString>(FileSystemFormat::fat32)));
    EXPECT_EQ(eraseFormatNamed("MS-DOS FAT32"), (std::variant<FileSystemFormat, QString>(FileSystemFormat::fat32)));
    for (const char* mac : {"APFS", "JHFS+", "HFS+", "Case-sensitive APFS", "Mac OS Extended (Journaled)"}) {
        const auto answer = eraseFormatNamed(mac);
        ASSERT_TRUE(std::holds_alternative<QString>(answer)) << mac;
        EXPECT_EQ(std::get<QString>(answer), QString(mac) + " cannot be created on Linux; choose ExFAT or MS-DOS (FAT32)");
    }
    // Only the start is compared, which tells this answer from the refusal above: ext4 is not a
    // known name at all.
    const auto unknown = eraseFormatNamed("ext4");
    ASSERT_TRUE(std::holds_alternative<QString>(unknown));
    EXPECT_TRUE(std::get<QString>(unknown).startsWith("unknown format \"ext4\""));
}

} // namespace
