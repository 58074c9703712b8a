/*
 * Renames and formats real loop volumes through the disk service, then reads label, type and mount
 * points back from the device and the mount table, so the service's own answer is not the only
 * evidence. Each test mounts a volume, takes a record of it and hands that record to the service.
 * A record is a snapshot: it is taken after mounting, and again after every change that a later
 * call builds on. The two refusal tests compare the volume with the record taken before the
 * attempt.
 */
#include "OperationsVolumeFixture.h"

namespace {

class OperationsRenameFormatIntegrationTest : public OperationsVolumeFixture {};

TEST_F(OperationsRenameFormatIntegrationTest, RenamingExFATFAT32AndNTFSChangesTheLabelAndTheMount)
{
    SKIP_WITHOUT_REAL_DEVICES();
    struct Case {
        LoopVolume::Kind kind;
        FileSystemFormat fileSystem;
        QString oldName;
        QString newName;
    };
    // The suffix has at most four digits, so "CARD 1234" takes 9 of the 11 characters a FAT label
    // can hold. The new names also bring in a space and an apostrophe, which must survive both as
    // a label and as a folder name.
    const Case cases[] = {
        {LoopVolume::Kind::exfat, FileSystemFormat::exfat, "EX" + suffix, "Trip " + suffix},
        {LoopVolume::Kind::fat32, FileSystemFormat::fat32, "FAT" + suffix, "CARD " + suffix},
        {LoopVolume::Kind::ntfs, FileSystemFormat::ntfs, "NT" + suffix, "Win's " + suffix},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.fileSystem).toStdString());
        LoopVolume* volume = makeMountedVolume(c.kind, c.oldName);
        ASSERT_TRUE(volume);
        const DiskVolume record = recordOf(*volume, c.fileSystem, c.oldName);
        ASSERT_TRUE(record.mountPoint);
        ASSERT_TRUE(DiskUtilityService::shared().isSafeExternalTarget(record));

        // Two leading spaces and a newline go in and the bare name is expected back, so the name
        // has to be trimmed before it is used.
        EXPECT_EQ(rename(record, "  " + c.newName + "\n"), ServiceResult<QString>(c.newName));

        EXPECT_EQ(labelOf(*volume), c.newName);
        rememberMounts(*volume);
        const QStringList points = volume->currentMountPoints();
        // Stops here on an empty list, because first() below needs an element.
        ASSERT_EQ(points.size(), 1) << points.join(", ").toStdString();
        EXPECT_EQ(QFileInfo(points.first()).fileName(), c.newName) << "mounted again under its new name";
        // The record still holds the path from before the rename.
        EXPECT_FALSE(QFileInfo::exists(*record.mountPoint)) << "the old mount folder is gone";
    }
}

TEST_F(OperationsRenameFormatIntegrationTest, ANameTheFileSystemRefusesChangesNothing)
{
    SKIP_WITHOUT_REAL_DEVICES();
    LoopVolume* volume = makeMountedVolume(LoopVolume::Kind::fat32, "FAT" + suffix);
    ASSERT_TRUE(volume);
    const DiskVolume record = recordOf(*volume, FileSystemFormat::fat32, "FAT" + suffix);

    // "Not.Allowed" is exactly 11 characters, so it fits a FAT label by length and the dot alone
    // is the reason for the refusal.
    const auto refused = rename(record, "Not.Allowed");
    ASSERT_FALSE(refused.hasValue());
    EXPECT_EQ(refused.error().code, 400);
    // The disk utility keeps the same rule for whoever calls it directly.
    const ToolRun direct = runTool(diskutil(), {"rename", volume->devicePath(), "Not.Allowed"});
    EXPECT_NE(direct.exitStatus, 0);
    EXPECT_TRUE(direct.output.contains("cannot contain \".\"")) << direct.output.toStdString();

    EXPECT_EQ(labelOf(*volume), "FAT" + suffix);
    // Comparing the whole list rules out a lost mount as well as a second one.
    EXPECT_EQ(volume->currentMountPoints(), QStringList({*record.mountPoint}));
}

TEST_F(OperationsRenameFormatIntegrationTest, FormattingGoesThroughFAT32AndNTFSAndBackToExFATWithFilesWrittenAfter)
{
    SKIP_WITHOUT_REAL_DEVICES();
    LoopVolume* volume = makeMountedVolume(LoopVolume::Kind::exfat, "EX" + suffix);
    ASSERT_TRUE(volume);
    ASSERT_TRUE(writeFile(*recordOf(*volume, FileSystemFormat::exfat, "EX" + suffix).mountPoint + "/before.txt", "old"));

    struct Step {
        FileSystemFormat target;
        QString name;
        QString blkidType;
        bool writable; // NTFS comes back read-only: writing goes through the engine's own mount
    };
    const Step steps[] = {
        {FileSystemFormat::fat32, "CARD" + suffix, "vfat", true},
        {FileSystemFormat::ntfs, "Windows " + suffix, "ntfs", false},
        {FileSystemFormat::exfat, "Back" + suffix, "exfat", true},
    };
    // recordOf takes format and name from its caller, so these two must follow what the volume
    // carries. With suffix 1234, the second step starts from fat32 and "CARD1234".
    FileSystemFormat current = FileSystemFormat::exfat;
    QString currentName = "EX" + suffix;
    for (const auto& step : steps) {
        SCOPED_TRACE(rawValue(step.target).toStdString());
        const DiskVolume record = recordOf(*volume, current, currentName);
        // Forgets the prompts of earlier steps, so that the count of one expected for NTFS belongs
        // to that step alone.
        prompt->clearShown();

        EXPECT_EQ(format(record, step.target, step.name), ServiceResult<QString>(step.name));

        EXPECT_EQ(typeOf(*volume), step.blkidType);
        EXPECT_EQ(labelOf(*volume), step.name);
        if (step.target == FileSystemFormat::ntfs) {
            EXPECT_EQ(prompt->shown().size(), 1) << "mkntfs ran through the administrator runner";
        }
        rememberMounts(*volume);
        const QStringList points = volume->currentMountPoints();
        ASSERT_EQ(points.size(), 1);
        EXPECT_EQ(QFileInfo(points.first()).fileName(), step.name);
        EXPECT_FALSE(QFile::exists(points.first() + "/before.txt")) << "the volume was erased";
        if (step.writable) {
            EXPECT_TRUE(writeFile(points.first() + "/after.txt", "written on " + step.blkidType.toUtf8()));
        }
        current = step.target;
        currentName = step.name;
    }
}

TEST_F(OperationsRenameFormatIntegrationTest, APFSIsRefusedClearlyAndTheVolumeIsUntouched)
{
    SKIP_WITHOUT_REAL_DEVICES();
    LoopVolume* volume = makeMountedVolume(LoopVolume::Kind::exfat, "EX" + suffix);
    ASSERT_TRUE(volume);
    const DiskVolume record = recordOf(*volume, FileSystemFormat::exfat, "EX" + suffix);
    ASSERT_TRUE(writeFile(*record.mountPoint + "/keep.txt", "precious"));

    const auto refused = format(record, FileSystemFormat::apfs, "Mac");
    ASSERT_FALSE(refused.hasValue());
    EXPECT_EQ(refused.error().domain, "Brindleaf.DiskUtility");
    EXPECT_NE(refused.error().code, 0);
    // Calling the tool directly bypasses the service, so this refusal is the tool's own.
    const ToolRun direct = runTool(diskutil(), {"eraseVolume", "APFS", "Mac", volume->devicePath()});
    EXPECT_NE(direct.exitStatus, 0);
    // The whole output is compared, so any rewording or extra line fails here.
    EXPECT_EQ(direct.output, "brindleaf-diskutil: APFS cannot be created on Linux; choose ExFAT or MS-DOS (FAT32)");

    EXPECT_EQ(typeOf(*volume), "exfat");
    EXPECT_EQ(labelOf(*volume), "EX" + suffix);
    EXPECT_EQ(volume->currentMountPoints(), QStringList({*record.mountPoint}));
    QFile kept(*record.mountPoint + "/keep.txt");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "precious");
}

} // namespace
