/*
 * Takes DiskMonitorService through renaming and formatting with a scripted disk utility in place
 * of the real one. A test opens a rename or the wizard on a volume, sets the fields and runs the
 * confirming call; the scripted utility answers by replacing the list of volumes, and a new scan
 * has to find the drive there. Checks cover the recorded command lines as well as the catalogue,
 * toasts, busy marks and wizard state left behind. `startWithStick()` has to come first, since it
 * installs the handler and fills `stick`.
 */
#include "DriveToolsFixture.h"

#include "platform/VolumePaths.h"

using platform::ProcessRequest;
using platform::ProcessResult;

namespace {

// A disk utility that does what the system would: after a rename or an erase the volume is
// mounted again under its new name (and, after an erase, with its new file system).
class DriveToolsRenameFormatTest : public DriveToolsFixture {
protected:
    // Gives each test the same start: a removable stick, the internal disk and a network share.
    // The handler captures `this` and reads `diskutilStatus` at the time of each command, so a
    // test can change the outcome halfway.
    DiskMonitorService& startWithStick()
    {
        setVolumes({stickAt("STICK"), internalAt("/"), shareAt("/mnt/music")});
        auto& m = start();
        stick = scannedVolume(rootPath + "/STICK");
        runner->setHandler([this](const ProcessRequest& request) -> ProcessResult {
            // A failing utility returns before touching the volumes, so a failed command leaves
            // the mounted list exactly as it was.
            if (diskutilStatus != 0)
                return platform::RecordingProcessRunner::exited(diskutilStatus);
            // The new name sits at index 2 in both commands: `rename /dev/sdd1 Travel` and
            // `eraseVolume ExFAT Win /dev/sdd1`. For an erase, index 1 is the format, where MS-DOS
            // becomes vfat and anything else exfat. `value()` gives an empty string for a missing
            // argument, so other commands just exit with 0.
            const QStringList& a = request.arguments;
            if (a.value(0) == "rename")
                remountAs(a.value(2), "exfat", "ExFAT");
            else if (a.value(0) == "eraseVolume")
                remountAs(a.value(2), a.value(1) == "MS-DOS" ? "vfat" : "exfat", a.value(1) == "MS-DOS" ? "MS-DOS (FAT32)" : "ExFAT");
            return platform::RecordingProcessRunner::exited(0);
        });
        return m;
    }

    // Replaces the whole list rather than adding to it, so the old name disappears; the internal
    // disk and the share have to be named again to stay mounted.
    void remountAs(const QString& name, const QString& type, const QString& description)
    {
        TestVolume renamed = stickAt(name);
        renamed.type = type;
        renamed.values.formatDescription = description;
        setVolumes({renamed, internalAt("/"), shareAt("/mnt/music")});
    }

    int diskutilStatus = 0;
    DiskVolume stick = DiskVolume({});
};

TEST_F(DriveToolsRenameFormatTest, RenameAndTheWizardOpenOnlyForSafeTargets)
{
    auto& m = startWithStick();
    // Puts sdd1 on vda, the system disk, after the scan. The record in `stick` is unchanged, so
    // only a fresh look at the topology can refuse it.
    topology->setTopology({.devices = {{.kernelName = "vda", .wholeDisk = "vda"}, {.kernelName = "sdd1", .wholeDisk = "vda"}},
                           .systemDevices = {"vda"}});
    const DiskVolume unsafe[] = {*scannedAt("/"), *scannedAt("/mnt/music"), stick /* now a partition of the system disk */};
    for (const auto& volume : unsafe) {
        m.beginRename(volume);
        m.beginFormatWizard(volume);
        EXPECT_FALSE(m.renamingVolume()) << volume.id().toStdString();
        EXPECT_FALSE(m.formattingVolume()) << volume.id().toStdString();
    }
    EXPECT_EQ(m.renameInputText(), "");
}

TEST_F(DriveToolsRenameFormatTest, BeginRenamePresetsTheNameBeforeOpening)
{
    auto& m = startWithStick();
    QString textWhenOpened;
    // The slot runs while the signal is being emitted, so it catches the text at the moment the
    // rename opens. Reading it after `beginRename()` would also pass if the name came too late.
    QObject::connect(&m, &DiskMonitorService::renamingVolumeChanged, [&] { textWhenOpened = m.renameInputText(); });
    m.beginRename(stick);
    EXPECT_EQ(m.renamingVolume(), stick);
    EXPECT_EQ(textWhenOpened, "STICK");
}

TEST_F(DriveToolsRenameFormatTest, ConfirmRenameNeedsAnOpenRenameAndANonBlankName)
{
    auto& m = startWithStick();
    run(m.confirmRename());
    m.beginRename(stick);
    m.setRenameInputText(" \t\n ");
    run(m.confirmRename());

    EXPECT_EQ(m.renamingVolume(), stick) << "the rename stays open";
    EXPECT_TRUE(runner->requests().isEmpty());
    // The refusal comes before the volume is marked busy, so not even a short mark shows.
    EXPECT_TRUE(busyMarks.isEmpty());
}

TEST_F(DriveToolsRenameFormatTest, ARenamedDriveIsFoundAgainWhereTheSystemMountedIt)
{
    auto& m = startWithStick();
    // The id contains the name, so a rename turns phys-sdd1-STICK into phys-sdd1-Travel, and the
    // stored selection would point at nothing unless the service moves it.
    m.setSelectedVolumeID(stick.id());
    m.beginRename(stick);
    m.setRenameInputText("  Travel ");
    run(m.confirmRename());

    EXPECT_EQ(runner->commandLines(), QStringList({tools->diskutil + " rename /dev/sdd1 Travel"}));
    ASSERT_NE(scannedAt(rootPath + "/Travel"), nullptr) << "the list comes from a new scan";
    EXPECT_EQ(scannedAt(rootPath + "/Travel")->name, "Travel");
    EXPECT_EQ(scannedAt(rootPath + "/STICK"), nullptr);
    EXPECT_EQ(m.selectedVolumeID(), "phys-sdd1-Travel") << "the selection follows the drive";
    EXPECT_EQ(toasts, (QList<std::pair<QString, ToastKind>>{{"Drive renamed to \"Travel\"", ToastKind::success}}));
    EXPECT_FALSE(m.renamingVolume());
    // The mark is set under the id the drive had before the rename and cleared at the end.
    EXPECT_EQ(busyMarks, QStringList({"phys-sdd1-STICK", "<none>"}));
}

TEST_F(DriveToolsRenameFormatTest, AFailedRenameClosesWithAnErrorAndLeavesTheList)
{
    auto& m = startWithStick();
    const auto before = m.catalogue().physicalVolumes();
    diskutilStatus = 1;
    m.beginRename(stick);
    m.setRenameInputText("Travel");
    run(m.confirmRename());

    EXPECT_EQ(m.catalogue().physicalVolumes(), before);
    EXPECT_EQ(toasts, (QList<std::pair<QString, ToastKind>>{{"Could not rename \"STICK\"", ToastKind::error}}));
    EXPECT_FALSE(m.renamingVolume());
    EXPECT_EQ(busyMarks, QStringList({"phys-sdd1-STICK", "<none>"}));

    // A name the file system refuses is explained.
    toasts.clear();
    m.beginRename(stick);
    // 22 characters against a limit of 11. The reason follows a colon, which the plain failure
    // above does not have.
    m.setRenameInputText("Far Too Long For exFAT");
    run(m.confirmRename());
    EXPECT_EQ(toastTexts(), QStringList({"Could not rename \"STICK\": exFAT names can be at most 11 characters long"}));
}

TEST_F(DriveToolsRenameFormatTest, ADemoDriveIsRenamedInPlaceKeepingAMissingMountPointMissing)
{
    auto& m = startWithStick();
    // Taken away first, because the second case checks that a rename does not invent a mount
    // point.
    m.updateVolume("demo-ntfs-dirty", [](DiskVolume& v) { v.mountPoint = std::nullopt; });
    const struct {
        const char* id;
        std::optional<QString> mountPoint;
    } cases[] = {
        {"demo-ntfs-t7", platform::volumesFolder() + "/Fast One"},
        {"demo-ntfs-dirty", std::nullopt},
    };
    for (const auto& c : cases) {
        m.beginRename(*recordWithID(c.id));
        m.setRenameInputText("Fast One");
        run(m.confirmRename());
        EXPECT_EQ(recordWithID(c.id)->name, "Fast One") << c.id;
        EXPECT_EQ(recordWithID(c.id)->mountPoint, c.mountPoint) << c.id;
    }
    EXPECT_TRUE(runner->requests().isEmpty());
}

TEST_F(DriveToolsRenameFormatTest, TheWizardOpensLastWithEveryFieldPreset)
{
    auto& m = startWithStick();
    // Each field gets a value the wizard does not preset, so a field it forgot would show up in
    // the snapshot below.
    m.setSelectedFormatType(FileSystemFormat::ntfs);
    m.setFormatNewVolumeName("typed before");
    m.setShowAdvancedFormatOptions(true);
    m.setHasCheckedEraseConfirmation(true);
    m.setIsFormattingInProgress(true);
    m.setFormatWizardStep(2);

    QStringList stateWhenOpened;
    QObject::connect(&m, &DiskMonitorService::formattingVolumeChanged, [&] {
        // In order: format, name, advanced options, confirmation, in progress, step. The flags
        // print as 0 or 1, so the expected list reads exFAT, STICK, three times off, step 1.
        // Taking it inside the signal proves that the presets came first.
        stateWhenOpened = {rawValue(m.selectedFormatType()), m.formatNewVolumeName(),
                           QString::number(m.showAdvancedFormatOptions()), QString::number(m.hasCheckedEraseConfirmation()),
                           QString::number(m.isFormattingInProgress()), QString::number(m.formatWizardStep())};
    });
    m.beginFormatWizard(stick);
    EXPECT_EQ(m.formattingVolume(), stick);
    EXPECT_EQ(stateWhenOpened, QStringList({"exFAT", "STICK", "0", "0", "0", "1"}));
}

TEST_F(DriveToolsRenameFormatTest, MovingBetweenStepsClearsTheEraseConfirmation)
{
    auto& m = startWithStick();
    m.beginFormatWizard(stick);
    m.setHasCheckedEraseConfirmation(true);
    m.proceedToFormatStep2();
    EXPECT_EQ(m.formatWizardStep(), 2);
    EXPECT_FALSE(m.hasCheckedEraseConfirmation());
    // Ticked again because the step forward cleared it; otherwise the check after going back would
    // prove nothing.
    m.setHasCheckedEraseConfirmation(true);
    m.backToFormatStep1();
    EXPECT_EQ(m.formatWizardStep(), 1);
    EXPECT_FALSE(m.hasCheckedEraseConfirmation());
}

TEST_F(DriveToolsRenameFormatTest, FormattingNeedsTheTickedConfirmationAndAStillSafeTarget)
{
    auto& m = startWithStick();
    // First without a wizard, then with one but no tick: both runs must end before any command.
    run(m.executeConfirmedFormat());
    m.beginFormatWizard(stick);
    run(m.executeConfirmedFormat());
    EXPECT_TRUE(runner->requests().isEmpty()) << "not without the ticked confirmation";

    m.setHasCheckedEraseConfirmation(true);
    // The target turns into a system device while the wizard is open, after `beginFormatWizard()`
    // has already accepted it.
    topology->setTopology({.devices = {{.kernelName = "sdd1", .wholeDisk = "sdd1"}}, .systemDevices = {"sdd1"}});
    run(m.executeConfirmedFormat());
    EXPECT_TRUE(runner->requests().isEmpty()) << "the safety test runs again before erasing";
    EXPECT_TRUE(busyMarks.isEmpty());
    EXPECT_TRUE(m.formattingVolume());
}

TEST_F(DriveToolsRenameFormatTest, AFormatReportsTheFileSystemTheDriveReallyGot)
{
    auto& m = startWithStick();
    m.setSelectedVolumeID(stick.id());
    m.beginFormatWizard(stick);
    m.setSelectedFormatType(FileSystemFormat::ntfs); // no mkntfs on this machine: exFAT instead
    m.setFormatNewVolumeName("Win");
    // This has to come before the tick, since changing the step clears it.
    m.proceedToFormatStep2();
    m.setHasCheckedEraseConfirmation(true);
    QList<bool> inProgress;
    QObject::connect(&m, &DiskMonitorService::isFormattingInProgressChanged, [&] { inProgress.append(m.isFormattingInProgress()); });

    run(m.executeConfirmedFormat());

    // The command asks for ExFAT although ntfs was selected, so the toast below has to follow the
    // result and not the selection.
    EXPECT_EQ(runner->commandLines(), QStringList({tools->diskutil + " eraseVolume ExFAT Win /dev/sdd1"}));
    ASSERT_NE(scannedAt(rootPath + "/Win"), nullptr);
    EXPECT_EQ(scannedAt(rootPath + "/Win")->fileSystem, FileSystemFormat::exfat);
    EXPECT_EQ(m.selectedVolumeID(), "phys-sdd1-Win");
    EXPECT_EQ(toastTexts(), QStringList({"Formatted \"Win\" as exFAT (Read/Write ready)"}));
    EXPECT_FALSE(m.formattingVolume()) << "the wizard closes";
    EXPECT_EQ(inProgress, QList<bool>({true, false}));
    EXPECT_EQ(busyMarks, QStringList({"phys-sdd1-STICK", "<none>"}));
}

TEST_F(DriveToolsRenameFormatTest, AFailedFormatLeavesTheWizardAsItWasAndSaysSo)
{
    auto& m = startWithStick();
    const auto before = m.catalogue().physicalVolumes();
    m.beginFormatWizard(stick);
    m.setSelectedFormatType(FileSystemFormat::apfs);
    m.proceedToFormatStep2();
    m.setHasCheckedEraseConfirmation(true);
    diskutilStatus = 1; // APFS cannot be made here

    run(m.executeConfirmedFormat());

    EXPECT_EQ(m.catalogue().physicalVolumes(), before);
    EXPECT_EQ(m.formattingVolume(), stick);
    EXPECT_EQ(m.formatWizardStep(), 2);
    EXPECT_TRUE(m.hasCheckedEraseConfirmation());
    EXPECT_FALSE(m.isFormattingInProgress());
    EXPECT_EQ(toasts, (QList<std::pair<QString, ToastKind>>{{"Could not format \"STICK\" as APFS", ToastKind::error}}));
    EXPECT_EQ(busyMarks, QStringList({"phys-sdd1-STICK", "<none>"}));
    // The wizard, which covers the toast line, keeps the reason until the user moves on.
    EXPECT_EQ(m.formatFailureMessage(), "Could not format \"STICK\" as APFS");
    m.backToFormatStep1();
    EXPECT_FALSE(m.formatFailureMessage());
}

TEST_F(DriveToolsRenameFormatTest, ANewAttemptOrANewWizardStartsWithoutTheOldFailure)
{
    auto& m = startWithStick();
    m.beginFormatWizard(stick);
    m.proceedToFormatStep2();
    m.setHasCheckedEraseConfirmation(true);
    diskutilStatus = 1;
    run(m.executeConfirmedFormat());
    ASSERT_TRUE(m.formatFailureMessage());

    // Notes at both changes of the progress flag whether an old failure is still there. Two times
    // false means it was cleared before the flag went up and did not come back when the run ended.
    QList<bool> failureShownWhileRunning;
    QObject::connect(&m, &DiskMonitorService::isFormattingInProgressChanged,
                     [&] { failureShownWhileRunning.append(m.formatFailureMessage().has_value()); });
    diskutilStatus = 0;
    // Needs no new tick: the failed run left the confirmation set.
    run(m.executeConfirmedFormat());
    EXPECT_EQ(failureShownWhileRunning, QList<bool>({false, false}));

    m.setFormatFailureMessage(QStringLiteral("left over"));
    m.beginFormatWizard(stick);
    EXPECT_FALSE(m.formatFailureMessage());
}

TEST_F(DriveToolsRenameFormatTest, NoSecondFormatStartsWhileOneRuns)
{
    auto& m = startWithStick();
    m.beginFormatWizard(stick);
    m.proceedToFormatStep2();
    m.setHasCheckedEraseConfirmation(true);
    m.setIsFormattingInProgress(true); // a first press is still erasing

    run(m.executeConfirmedFormat());

    EXPECT_TRUE(runner->requests().isEmpty());
    // A refused call that reset the flag on its way out would let a third press through.
    EXPECT_TRUE(m.isFormattingInProgress()) << "the running attempt still owns the flag";
    EXPECT_TRUE(busyMarks.isEmpty());
}

TEST_F(DriveToolsRenameFormatTest, AFormattedDemoDriveIsEmptyReadWriteAndFreeToTheLastPermille)
{
    auto& m = startWithStick();
    m.updateVolume("demo-ntfs-dirty", [](DiskVolume& v) {
        v.totalBytes = 1000000000;
        v.freeBytes = 1;
    });
    m.beginFormatWizard(*recordWithID("demo-ntfs-dirty"));
    m.setSelectedFormatType(FileSystemFormat::fat32);
    m.setFormatNewVolumeName("CARD");
    // The wizard is still on step 1 here; the run depends on the tick, not on the step.
    m.setHasCheckedEraseConfirmation(true);
    run(m.executeConfirmedFormat());

    const DiskVolume formatted = *recordWithID("demo-ntfs-dirty");
    EXPECT_EQ(formatted.name, "CARD");
    EXPECT_EQ(formatted.fileSystem, FileSystemFormat::fat32);
    EXPECT_EQ(formatted.mountPoint, platform::volumesFolder() + "/CARD");
    EXPECT_EQ(formatted.mountState, VolumeMountState::mountedReadWrite);
    EXPECT_FALSE(formatted.hasDirtyBit);
    EXPECT_EQ(formatted.ghostFilesCount, 0);
    EXPECT_EQ(formatted.ghostFilesBytes, 0);
    // 0.2 % of the drive stays taken: 1,000,000,000 × 0.998 = 998,000,000.
    EXPECT_EQ(formatted.freeBytes, 998000000);
    EXPECT_EQ(toastTexts(), QStringList({"Formatted \"CARD\" as FAT32 (Read/Write ready)"}));
    EXPECT_TRUE(runner->requests().isEmpty());
}

} // namespace
