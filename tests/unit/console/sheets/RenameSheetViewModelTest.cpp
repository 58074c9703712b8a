/*
 * Checks how RenameSheetViewModel::make turns a volume, the typed text, a rename-running flag and
 * a language into the state of the sheet. One test feeds a table of names through the rules of
 * several file systems and compares the save button and the rule message; the other pins the
 * labels in both languages. Each result comes from a single call, so the cases share no state and
 * can run in any order.
 */
#include "console/sheets/RenameSheetViewModel.h"

#include <gtest/gtest.h>

namespace {

// Only the file system varies between cases. The name and bsdName given here are what the volume
// line must show later as "Photos · /dev/sdc1".
DiskVolume drive(FileSystemFormat fileSystem)
{
    return DiskVolume({.id = "phys-sdc1-Photos", .bsdName = "sdc1", .name = "Photos", .fileSystem = fileSystem,
                       .isExternal = true});
}

TEST(RenameSheetViewModel, SaveNeedsANameTheFileSystemAcceptsAndNoRenameRunning)
{
    struct Case {
        FileSystemFormat fileSystem;
        QString text;
        bool renaming;
        bool saveEnabled;
        QString ruleSays; // a part of the rule message, empty for none
    };
    // "ABCDEFGHIJKL" has 12 letters, one over the exFAT limit of 11, so exFAT refuses it while
    // NTFS accepts it.
    const Case cases[] = {
        {FileSystemFormat::exfat, "Trip", false, true, ""},
        {FileSystemFormat::exfat, "Photos", false, true, ""}, // the unchanged name still renames
        {FileSystemFormat::exfat, "  Trip \n", false, true, ""}, // checked as trimmed
        {FileSystemFormat::exfat, "   \n\t ", false, false, ""},
        {FileSystemFormat::exfat, "", false, false, ""},
        {FileSystemFormat::exfat, "Trip", true, false, ""}, // a second press cannot start another
        {FileSystemFormat::exfat, "ABCDEFGHIJKL", false, false, "at most 11"},
        {FileSystemFormat::ntfs, "ABCDEFGHIJKL", false, true, ""},
        {FileSystemFormat::fat32, "Not.Allowed", false, false, "cannot contain \".\""},
        {FileSystemFormat::ntfs, "-rf", false, false, "cannot begin with \"-\""},
        {FileSystemFormat::ntfs, "a\tb", false, false, "control characters"},
        {FileSystemFormat::other, "anything.at/all", false, true, ""}, // no known rules
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.fileSystem).toStdString() + " '" + c.text.toStdString() + "'");
        const auto vm = RenameSheetViewModel::make(drive(c.fileSystem), c.text, c.renaming, AppLanguage::english);
        EXPECT_EQ(vm.saveEnabled, c.saveEnabled);
        // A disabled button does not imply a message: a blank name or a running rename blocks
        // saving silently, and only a broken rule is explained.
        EXPECT_EQ(vm.ruleMessage.has_value(), !c.ruleSays.isEmpty());
        if (vm.ruleMessage) {
            EXPECT_TRUE(vm.ruleMessage->contains(c.ruleSays)) << vm.ruleMessage->toStdString();
        }
        EXPECT_EQ(vm.text, c.text) << "the sheet never changes the text itself";
        EXPECT_TRUE(vm.escapeCloses);
    }
}

TEST(RenameSheetViewModel, TextsInBothLanguagesAndTheVolumeLine)
{
    const auto en = RenameSheetViewModel::make(drive(FileSystemFormat::exfat), "x", false, AppLanguage::english);
    EXPECT_EQ(en.title, "Rename External Drive");
    EXPECT_EQ(en.volumeLine, "Photos · /dev/sdc1");
    EXPECT_EQ(en.placeholder, "Enter new volume name");
    EXPECT_EQ(en.cancelText, "Cancel");
    EXPECT_EQ(en.saveText, "Save Name");
    // The dot in "a.b" breaks a FAT32 rule, which makes a message exist whose translation can be
    // checked below.
    const auto zh = RenameSheetViewModel::make(drive(FileSystemFormat::fat32), "a.b", false, AppLanguage::zhHant);
    EXPECT_EQ(zh.title, "重新命名外接硬碟");
    EXPECT_EQ(zh.saveText, "儲存名稱");
    ASSERT_TRUE(zh.ruleMessage);
    EXPECT_TRUE(zh.ruleMessage->contains("「.」"));
}

} // namespace
