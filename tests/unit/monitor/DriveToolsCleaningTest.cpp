#include "DriveToolsFixture.h"

#include "core/text/DistributionTrack.h"
#include "core/text/ByteCountFormatter.h"

using namespace std::chrono_literals;

namespace {

class DriveToolsCleaningTest : public DriveToolsFixture {};

TEST_F(DriveToolsCleaningTest, AVolumeWithoutLeftoversOrWithoutAGrantIsLeftAlone)
{
    // The store edition asks for a folder grant first; the dialog is cancelled.
    installPlatform({{"bf.distributionTrack", "mas"}});
    setVolumes({stickAt("STICK")});
    writeFile(rootPath + "/STICK/.DS_Store");
    auto& m = start();
    DiskVolume stick = scannedVolume(rootPath + "/STICK", 1);

    // Changes only this copy, not the monitor's record. The count passed in decides: at zero the
    // call ends before the dialog although a leftover is on the disk.
    stick.ghostFilesCount = 0;
    run(m.cleanGhostFiles(stick));
    EXPECT_TRUE(picker->requests.isEmpty()) << "no grant is asked for a volume with nothing to clean";

    stick.ghostFilesCount = 1;
    run(m.cleanGhostFiles(stick));
    EXPECT_EQ(picker->requests.size(), 1);

    EXPECT_TRUE(busyMarks.isEmpty());
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_TRUE(QFile::exists(rootPath + "/STICK/.DS_Store"));
}

TEST_F(DriveToolsCleaningTest, ADemoDriveReportsWhatItShowedAndNeverExceedsItsCapacity)
{
    auto& m = start();
    m.updateVolume("demo-exfat-busy", [](DiskVolume& v) {
        // 99000 free plus 5000 cleaned would be 104000, above the capacity of 100000, so the
        // result must be capped at 100000.
        v.totalBytes = 100000;
        v.freeBytes = 99000;
        v.ghostFilesCount = 3;
        v.ghostFilesBytes = 5000;
    });
    const DiskVolume demo = *recordWithID("demo-exfat-busy");

    // The task is held and not waited for, because it pauses on the manual clock. Waiting before
    // the clock is advanced would never end.
    auto task = m.cleanGhostFiles(demo);
    EXPECT_EQ(m.isBusyVolumeID(), "demo-exfat-busy");
    // One millisecond short of the 350 ms pause, so the record must still be untouched; the next
    // step completes it.
    clock->advance(349ms);
    EXPECT_EQ(recordWithID("demo-exfat-busy")->ghostFilesCount, 3) << "still pausing";
    clock->advance(1ms);
    run(std::move(task));

    const DiskVolume cleaned = *recordWithID("demo-exfat-busy");
    EXPECT_EQ(cleaned.freeBytes, 100000);
    EXPECT_EQ(cleaned.ghostFilesCount, 0);
    EXPECT_EQ(cleaned.ghostFilesBytes, 0);
    // The toast gives the full 5000 bytes shown before, although the cap let free space grow by
    // only 1000.
    EXPECT_EQ(toastTexts(), QStringList({"Cleaned 3 Mac ghost files (5 KB freed)"}));
    EXPECT_EQ(busyMarks, QStringList({"demo-exfat-busy", "<none>"}));
}

TEST_F(DriveToolsCleaningTest, ARealVolumeReportsWhatTheCleanerActuallyRemoved)
{
    setVolumes({stickAt("STICK")});
    writeFile(rootPath + "/STICK/.DS_Store");
    writeFile(rootPath + "/STICK/._photo.jpg");
    writeFile(rootPath + "/STICK/docs/.DS_Store");
    writeFile(rootPath + "/STICK/docs/keep.txt");
    auto& m = start();
    // Waits for the measurement that follows the scan, which could otherwise overwrite the numbers
    // set below.
    scannedVolume(rootPath + "/STICK", 2);
    // The card still shows an older, larger count; only three files are really there.
    m.updateVolume("phys-sdd1-STICK", [](DiskVolume& v) {
        v.ghostFilesCount = 40;
        v.ghostFilesBytes = 900000;
        // Five bytes below the total, while the three leftovers of ten bytes each free thirty, so
        // an uncapped sum would overshoot.
        v.freeBytes = v.totalBytes - 5;
    });

    // Passes the edited record, so a toast built from the card's numbers would say 40 files and
    // not 3.
    run(m.cleanGhostFiles(*recordWithID("phys-sdd1-STICK")));

    EXPECT_FALSE(QFile::exists(rootPath + "/STICK/.DS_Store"));
    EXPECT_FALSE(QFile::exists(rootPath + "/STICK/docs/.DS_Store"));
    EXPECT_TRUE(QFile::exists(rootPath + "/STICK/docs/keep.txt"));
    const DiskVolume cleaned = *recordWithID("phys-sdd1-STICK");
    EXPECT_EQ(cleaned.freeBytes, cleaned.totalBytes) << "30 freed bytes cannot lift free space above the total";
    EXPECT_EQ(cleaned.ghostFilesCount, 0);
    // Thirty bytes in three files still took at least one allocation block.
    EXPECT_EQ(toastTexts(), QStringList({"Cleaned 3 Mac ghost files (4 KB freed)"}));
    EXPECT_EQ(busyMarks, QStringList({"phys-sdd1-STICK", "<none>"}));
}

TEST_F(DriveToolsCleaningTest, AVolumeThatLostItsMountPointIsMarkedBusyBrieflyAndNothingIsClaimed)
{
    setVolumes({stickAt("STICK")});
    writeFile(rootPath + "/STICK/.DS_Store");
    auto& m = start();
    DiskVolume stick = scannedVolume(rootPath + "/STICK", 1);
    // Only the copy handed in loses its mount point. The stored record is looked up by id
    // afterwards and must keep its count of 1.
    stick.mountPoint = std::nullopt;

    run(m.cleanGhostFiles(stick));

    EXPECT_EQ(busyMarks, QStringList({stick.id(), "<none>"}));
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(recordWithID(stick.id())->ghostFilesCount, 1);
    EXPECT_TRUE(QFile::exists(rootPath + "/STICK/.DS_Store"));
}

class DriveToolsDeepCleanTest : public DriveToolsFixture {
protected:
    // A writable stick with leftovers at three depths and an ordinary file.
    DiskMonitorService& startWithStick()
    {
        setVolumes({stickAt("STICK")});
        writeFile(rootPath + "/STICK/.DS_Store");
        writeFile(rootPath + "/STICK/Work/._draft.txt");
        writeFile(rootPath + "/STICK/Work/Old/.DS_Store");
        writeFile(rootPath + "/STICK/Work/notes.txt");
        auto& m = start();
        stick = scannedVolume(rootPath + "/STICK", 1);
        return m;
    }

    // Null when the panel has no content, so tests assert it before reading through it. The
    // pointer leads into the shared controller's content and should be fetched anew after each
    // run.
    const NotchHUDContent::StatusBanner* banner() const
    {
        const auto& content = NotchHUDController::shared().content();
        return content ? content->as<NotchHUDContent::StatusBanner>() : nullptr;
    }

    // A blank record until startWithStick() fills it with the scanned one.
    DiskVolume stick = DiskVolume({});
};

TEST_F(DriveToolsDeepCleanTest, AReadOnlyVolumeGetsOnlyTheWarning)
{
    setVolumes({stickAt("LOCKED", "sdd1", false)});
    auto& m = start();
    const DiskVolume locked = scannedVolume(rootPath + "/LOCKED");
    // Confirms that the scan passed the read-only state on; without it the refusal below would
    // prove nothing.
    ASSERT_FALSE(locked.isWritable());

    run(m.promptAndCleanSubfolder(locked));
    EXPECT_TRUE(picker->requests.isEmpty());
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts.first(), std::pair(QString("This shared folder is read-only."), ToastKind::warning));
    EXPECT_TRUE(busyMarks.isEmpty());
}

TEST_F(DriveToolsDeepCleanTest, CancellingTheDialogChangesNothing)
{
    auto& m = startWithStick();
    // No answer is scripted, so the dialog opens and counts as cancelled.
    run(m.promptAndCleanSubfolder(stick));

    ASSERT_EQ(picker->requests.size(), 1);
    EXPECT_EQ(picker->requests.first().startFolder, rootPath + "/STICK");
    EXPECT_EQ(picker->requests.first().prompt, "Clean Folder");
    EXPECT_EQ(picker->requests.first().message, "Choose a subfolder to deep-clean macOS junk files (.DS_Store / ._*)");
    EXPECT_TRUE(busyMarks.isEmpty());
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_TRUE(QFile::exists(rootPath + "/STICK/Work/._draft.txt"));
}

TEST_F(DriveToolsDeepCleanTest, AFolderOutsideTheVolumeIsRefusedAndNothingIsDeleted)
{
    auto& m = startWithStick();
    writeFile(rootPath + "/Elsewhere/.DS_Store");
    writeFile(rootPath + "/STICK/Mounted/.DS_Store");
    // As text the link's path lies inside the stick, but it leads to Elsewhere, so comparing path
    // prefixes would not be enough to refuse it.
    QFile::link(rootPath + "/Elsewhere", rootPath + "/STICK/Shortcut");
    // Another file system mounted on a folder of the stick.
    auto entries = mountTable->entries();
    entries.append({.id = 90, .source = "/dev/sde1", .mountPoint = rootPath + "/STICK/Mounted", .fileSystemType = "vfat"});
    mountTable->setEntries(entries);

    struct Case {
        const char* label;
        QString chosen;
        // A leftover that must still exist after the refusal.
        QString survivor;
    };
    const Case cases[] = {
        {"a folder beside the volume", rootPath + "/Elsewhere", rootPath + "/Elsewhere/.DS_Store"},
        {"a link inside that leads out", rootPath + "/STICK/Shortcut", rootPath + "/Elsewhere/.DS_Store"},
        {"another mount below the volume", rootPath + "/STICK/Mounted", rootPath + "/STICK/Mounted/.DS_Store"},
        {"a path that climbs out", rootPath + "/STICK/../Elsewhere", rootPath + "/Elsewhere/.DS_Store"},
        {"the volume's parent", rootPath, rootPath + "/STICK/.DS_Store"},
        {"a folder that does not exist", rootPath + "/STICK/Gone", rootPath + "/STICK/.DS_Store"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Toasts pile up over the test, so they are cleared for the count of one per case.
        // busyMarks is left alone because it must stay empty throughout.
        toasts.clear();
        picker->answer = c.chosen;
        run(m.promptAndCleanSubfolder(stick));
        EXPECT_TRUE(QFile::exists(c.survivor));
        ASSERT_EQ(toasts.size(), 1);
        EXPECT_EQ(toasts.first().second, ToastKind::warning);
        EXPECT_TRUE(toasts.first().first.contains("is not a folder of \"STICK\"")) << toasts.first().first.toStdString();
        EXPECT_TRUE(busyMarks.isEmpty());
        EXPECT_EQ(banner(), nullptr);
    }
}

TEST_F(DriveToolsDeepCleanTest, AFolderOfTheVolumeIsCleanedReportedAndRescanned)
{
    auto& m = startWithStick();
    picker->answer = rootPath + "/STICK/Work";
    // Taken after the start, whose own scan has already raised the counter.
    const int scansBefore = volumeList->resourceCalls();

    run(m.promptAndCleanSubfolder(stick));

    EXPECT_FALSE(QFile::exists(rootPath + "/STICK/Work/._draft.txt"));
    EXPECT_FALSE(QFile::exists(rootPath + "/STICK/Work/Old/.DS_Store"));
    EXPECT_TRUE(QFile::exists(rootPath + "/STICK/Work/notes.txt"));
    EXPECT_TRUE(QFile::exists(rootPath + "/STICK/.DS_Store")) << "only the chosen folder is cleaned";
    // Two files of ten bytes are only 20 bytes, yet the text says 4 KB, the smallest size reported
    // once something was removed.
    const QString text = "Cleaned 2 macOS junk files from \"Work\" (4 KB freed)";
    EXPECT_EQ(toasts, (QList<std::pair<QString, ToastKind>>{{text, ToastKind::success}}));
    ASSERT_NE(banner(), nullptr);
    EXPECT_EQ(*banner(), (NotchHUDContent::StatusBanner{.eventLabel = "Deep Clean Completed", .title = "Work",
                                                        .subtitle = text, .isSuccess = true}));
    EXPECT_GT(volumeList->resourceCalls(), scansBefore) << "the volumes are scanned again";
    EXPECT_EQ(busyMarks, QStringList({"phys-sdd1-STICK", "<none>"}));
}

TEST_F(DriveToolsDeepCleanTest, AFolderWithNothingToRemoveStillGetsItsBanner)
{
    // Comes before startWithStick(), so the monitor starts with the Chinese setting.
    installPlatform({{"bf.language", "zh-Hant"}});
    auto& m = startWithStick();
    QDir().mkpath(rootPath + "/STICK/Empty");
    // The trailing slash is deliberate: the text after the last slash is empty, but the messages
    // must still name the folder Empty.
    picker->answer = rootPath + "/STICK/Empty/";

    run(m.promptAndCleanSubfolder(stick));

    const QString text = "「Empty」相當乾淨，沒有偵測到 Mac 殘留檔";
    EXPECT_EQ(toastTexts(), QStringList({text}));
    ASSERT_NE(banner(), nullptr);
    EXPECT_EQ(banner()->eventLabel, "深度清理完成");
    EXPECT_EQ(banner()->subtitle, text);
}

// The root counts as a folder of the volume, while its parent is refused above. Cleaning it
// reaches the leftovers at all three depths.
TEST_F(DriveToolsDeepCleanTest, TheVolumeRootItselfMayBeChosen)
{
    auto& m = startWithStick();
    picker->answer = rootPath + "/STICK";
    run(m.promptAndCleanSubfolder(stick));
    EXPECT_FALSE(QFile::exists(rootPath + "/STICK/.DS_Store"));
    EXPECT_FALSE(QFile::exists(rootPath + "/STICK/Work/Old/.DS_Store"));
    EXPECT_EQ(toastTexts(), QStringList({"Cleaned 3 macOS junk files from \"STICK\" (4 KB freed)"}));
}

TEST_F(DriveToolsDeepCleanTest, FreedSizesAboveTheSmallestAreShownAsTheyAre)
{
    auto& m = startWithStick();
    // Written after the scan, so the cleaner has to find the file itself and cannot lean on the
    // earlier count.
    writeFile(rootPath + "/STICK/Big/._video.mov", QByteArray(2500000, 'v'));
    picker->answer = rootPath + "/STICK/Big";
    run(m.promptAndCleanSubfolder(stick));
    // The expected size goes through the same formatter, so the test pins the byte count of
    // 2500000 and not the way it is printed.
    EXPECT_EQ(toastTexts(), QStringList({"Cleaned 1 macOS junk files from \"Big\" (" +
                                         formatFileByteCount(2500000, AppLanguage::english) + " freed)"}));
}

} // namespace
