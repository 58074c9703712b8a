/*
 * Creates file systems on loop devices, then renames and formats them through the console's
 * sheets, typing and clicking on the real widgets. A test makes a volume with makeListedVolume,
 * asks the monitor to begin a rename or a format, picks up the resulting dialog with presented,
 * and drives its controls. Results are checked in up to three places: the monitor's list, the
 * sidebar row and the device itself. The monitor and the window share one state, so records are
 * fetched again after a change instead of being reused. TearDown undoes the setup from the window
 * down to the mount folders.
 */
#include "support/LoopVolume.h"
#include "support/TestVolumeConfinement.h"
#include "support/PlatformFixture.h"
#include "support/WaitUntil.h"

#include "console/sheets/FormatChoiceButton.h"
#include "console/sheets/FormatVolumeWizardView.h"
#include "console/sheets/RenameVolumeSheetView.h"
#include "console/shell/MainWindow.h"
#include "console/shell/MainWindowView.h"
#include "console/shell/SheetChain.h"
#include "console/sidebar/SidebarRowWidget.h"
#include "console/sidebar/SidebarView.h"
#include "menubar/notch/NotchHUDController.h"
#include "monitor/DiskMonitorService.h"
#include "platform/MountTable.h"
#include "platform/ToolTable.h"
#include "platform/VolumePaths.h"
#include "platform/fake/InMemoryKeychain.h"
#include "platform/fake/InMemoryPrivilegedCommandLog.h"
#include "platform/fake/RecordingWorkspace.h"
#include "platform/fake/ScriptedBiometricAuthenticator.h"
#include "platform/fake/ScriptedPasswordPrompt.h"
#include "platform/linux/BlockDeviceInfo.h"
#include "services/diskutility/DiskUtilityService.h"
#include "services/permission/PermissionService.h"
#include "ui/TintedButton.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <unistd.h>

namespace {

// The console window over the real system: real images on loop devices mounted by the real
// disk utility, the real disk monitor, and the console's own sheets driven by their controls
// as a user would. Only what would ask a person is replaced (the administrator password
// alert, which root's sudo never needs, the fingerprint reader, the keychain, the file
// manager). Every volume and every folder the disk utility made for it is gone at the end.
class SheetsRealVolumeTest : public PlatformFixture {
protected:
    // Without loop devices the set-up stops after the base class, leaving monitor and window null.
    // The tests must therefore start with SKIP_WITHOUT_REAL_DEVICES before they touch either one;
    // TearDown copes with both being null.
    void SetUp() override
    {
        PlatformFixture::SetUp();
        if (LoopVolume::unavailableReason())
            return;
        // At most three digits, so that labels built from it stay within the 11 characters FAT
        // allows: process 48213 gives "213", and "CARD 213" has 8.
        suffix = QString::number(::getpid() % 1000);
        platform::PasswordPrompt::install(std::make_shared<platform::ScriptedPasswordPrompt>(
            QList<std::optional<QString>>(20, QStringLiteral("not-needed-by-root"))));
        platform::Keychain::install(std::make_shared<platform::InMemoryKeychain>());
        platform::BiometricAuthenticator::install(std::make_shared<platform::ScriptedBiometricAuthenticator>(false, false));
        platform::PrivilegedCommandLog::install(std::make_shared<platform::InMemoryPrivilegedCommandLog>());
        platform::Workspace::install(std::make_shared<platform::RecordingWorkspace>());
        // These services are shared by the whole process, so state left by an earlier test is
        // dropped before the monitor and the window are built on top of them.
        DiskUtilityService::shared().clearCachedSessionPasswordForTesting();
        PermissionService::resetSharedForTesting();
        NotchHUDController::resetSharedForTesting();
        // Built after the replacements are installed, so that a lookup made during construction
        // already finds them. The window takes the monitor by reference and has to come second.
        monitor = std::make_unique<DiskMonitorService>();
        window = std::make_unique<MainWindow>(*monitor, AppSettings::shared());
        window->show();
    }

    void TearDown() override
    {
        // The window refers to the monitor, so it goes first. Both are gone before the volumes are
        // unmounted, so neither reacts to the clean-up.
        window.reset();
        monitor.reset();
        for (auto& volume : volumes) {
            // The mount points can only be read while the volume is still mounted, so they are
            // noted before unmountAll.
            remember(*volume);
            volume->unmountAll();
        }
        volumes.clear();
        // A folder is removed only if it lies in the volumes folder and nothing is mounted on it
        // any more. rmdir also refuses a folder that has content, so files are never deleted here.
        for (const QString& folder : std::as_const(folders))
            if (platform::isInVolumesFolder(folder) && !platform::MountTable::shared()->entryAt(folder))
                QDir().rmdir(folder);
        NotchHUDController::resetSharedForTesting();
        PermissionService::resetSharedForTesting();
        DiskUtilityService::shared().clearCachedSessionPasswordForTesting();
        // The plus sign turns each lambda into a plain function pointer. Without it the lambdas
        // would have different types and could not share one initializer list.
        for (auto uninstall : {+[] { platform::PasswordPrompt::install(nullptr); },
                               +[] { platform::Keychain::install(nullptr); },
                               +[] { platform::BiometricAuthenticator::install(nullptr); },
                               +[] { platform::PrivilegedCommandLog::install(nullptr); },
                               +[] { platform::Workspace::install(nullptr); }})
            uninstall();
        PlatformFixture::TearDown();
    }

    // A new volume mounted by the disk utility in the volumes folder, as the system would,
    // and its record once the monitor lists it.
    DiskVolume makeListedVolume(LoopVolume::Kind kind, const QString& label)
    {
        // Uses EXPECT and returns an empty record on failure, because ASSERT needs a function that
        // returns void. Callers therefore assert isMounted() on the result before going on.
        QString error;
        auto made = LoopVolume::create(kind, label, 64, &error);
        EXPECT_TRUE(made) << error.toStdString();
        if (!made)
            return DiskVolume({});
        // Handed to the fixture before mounting, so TearDown cleans up even if the mount fails.
        // Tests reach the device of the latest call through volumes.back().
        volumes.push_back(std::move(made));
        LoopVolume& volume = *volumes.back();
        const ToolRun mounted = runTool(platform::ToolTable::shared()->diskutil, {"mount", volume.devicePath()});
        EXPECT_EQ(mounted.exitStatus, 0) << mounted.output.toStdString();
        remember(volume);
        // Each poll may trigger a rescan through listedOn, so the wait does not depend on a mount
        // event arriving.
        EXPECT_TRUE(waitUntil([&] { return listedOn(volume).has_value(); }, 10000)) << label.toStdString() << " "
                                                                                    << listing().toStdString();
        return listedOn(volume).value_or(DiskVolume({}));
    }

    // Finds the volume by its kernel name, which stays the same when a rename or a format changes
    // the label. Gives a copy of the record, or nothing if the volume is not listed as mounted
    // even after a rescan; callers that expect a change poll it with waitUntil.
    std::optional<DiskVolume> listedOn(const LoopVolume& volume)
    {
        for (const auto& listed : monitor->volumes())
            if (listed.bsdName == volume.kernelName() && listed.isMounted())
                return listed;
        // Mount events can lag behind a mount made from outside; scan as the refresh button would.
        monitor->refreshPhysicalVolumes();
        for (const auto& listed : monitor->volumes())
            if (listed.bsdName == volume.kernelName() && listed.isMounted())
                return listed;
        return std::nullopt;
    }

    // What the monitor lists, for a failure message.
    QString listing() const
    {
        QStringList lines;
        for (const auto& v : monitor->catalogue().physicalVolumes())
            lines.append(v.bsdName + " " + v.name + " " + v.mountPoint.value_or("-") + " " + rawValue(v.fileSystem)
                         + (v.isExternal ? " external" : " internal"));
        return lines.join("; ");
    }

    // Collects the folders the volume is mounted on now, each one once. It has to be called again
    // after a rename or a format, since the volume may then be mounted on another folder that
    // TearDown must remove too.
    void remember(const LoopVolume& volume)
    {
        for (const QString& point : volume.currentMountPoints())
            if (!folders.contains(point))
                folders.append(point);
    }

    // Waits up to three seconds for the current dialog to be of the wanted type, then for its
    // window to be exposed, so that simulated keys and clicks reach a sheet that is on screen.
    // Returns null if another dialog or none is up, so callers assert the result.
    template <typename Sheet>
    Sheet* presented()
    {
        EXPECT_TRUE(waitUntil([&] { return qobject_cast<Sheet*>(window->sheets().currentDialog()) != nullptr; }, 3000));
        auto* sheet = qobject_cast<Sheet*>(window->sheets().currentDialog());
        if (sheet) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
        }
        return sheet;
    }

    // Replaces the field's text through key events, as typing does. The old text is selected and
    // deleted first; otherwise the new name would be added to whatever the sheet had filled in.
    static void typeInto(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }

    // The flush brings pending changes into the view before the row is read. Rows are found by
    // volume id, and the id contains the label, so after a rename the caller must pass a fresh
    // record. An empty string means there is no such row.
    QString sidebarName(const DiskVolume& volume)
    {
        window->view()->flush();
        SidebarRowWidget* row = window->view()->sidebar()->row(volume.id());
        return row ? row->model().name : QString();
    }

    // Joined to labels to tell the volumes of this run from others.
    QString suffix;
    std::unique_ptr<DiskMonitorService> monitor;
    std::unique_ptr<MainWindow> window;
    std::vector<std::unique_ptr<LoopVolume>> volumes;
    // Mount folders seen so far, kept apart from the volumes because they are removed after the
    // volumes are gone.
    QStringList folders;
};

// First, before any sheet touches a real drive: the disks that carry this system never
// reach the rename sheet or the format wizard.
TEST_F(SheetsRealVolumeTest, AAA_TheSystemDiskNeverReachesTheWizardOrTheRenameSheet)
{
    SKIP_WITHOUT_REAL_DEVICES();
    const test_volumes::ScopedLookAt systemVolume(QStringLiteral("/")); // looked at, never acted on
    std::optional<DiskVolume> root;
    monitor->refreshPhysicalVolumes();
    for (const auto& volume : monitor->catalogue().physicalVolumes())
        if (volume.mountPoint == QStringLiteral("/"))
            root = volume;
    ASSERT_TRUE(root) << "the system volume is listed";
    // Even a record that claims to be an external drive is refused for the disk it lies on.
    DiskVolume disguised = *root;
    // Only the external flag and the mount point are changed. The device name stays that of the
    // system disk, so the refusal has to come from the disk and not from these two fields.
    disguised.isExternal = true;
    disguised.mountPoint = platform::volumesFolder() + QStringLiteral("/Data");
    for (const DiskVolume& target : {*root, disguised}) {
        monitor->beginFormatWizard(target);
        monitor->beginRename(target);
        // Lets the event loop run, so that a sheet opened with a delay would show up before the
        // checks below.
        QTest::qWait(50);
        EXPECT_FALSE(monitor->formattingVolume());
        EXPECT_FALSE(monitor->renamingVolume());
        EXPECT_EQ(window->sheets().currentDialog(), nullptr);
    }
}

// Takes three file systems through the same path: mount, rename with the Return key, then compare
// the new name in the monitor, the sidebar and the device.
TEST_F(SheetsRealVolumeTest, TheRenameSheetRenamesRealDrivesAndTheSidebarShowsTheNewName)
{
    SKIP_WITHOUT_REAL_DEVICES();
    const struct {
        LoopVolume::Kind kind;
        QString label;
        QString newName;
    } cases[] = {
        {LoopVolume::Kind::exfat, "EXR" + suffix, "Trip " + suffix},
        {LoopVolume::Kind::fat32, "FTR" + suffix, "CARD " + suffix},
        {LoopVolume::Kind::ntfs, "NTR" + suffix, "Windows Share " + suffix},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        const DiskVolume volume = makeListedVolume(c.kind, c.label);
        ASSERT_TRUE(volume.isMounted());
        EXPECT_EQ(sidebarName(volume), c.label);

        monitor->beginRename(volume);
        auto* sheet = presented<RenameVolumeSheetView>();
        ASSERT_TRUE(sheet);
        typeInto(sheet->nameField(), c.newName);
        QTest::keyClick(sheet->nameField(), Qt::Key_Return);

        // The sheet's request must be cleared and the volume no longer busy; checking only the
        // first could read the device while the rename is still at work.
        ASSERT_TRUE(waitUntil([&] { return !monitor->renamingVolume() && !monitor->isBusyVolumeID(); }, 30000));
        EXPECT_EQ(window->sheets().currentDialog(), nullptr);
        LoopVolume& device = *volumes.back();
        remember(device);
        ASSERT_TRUE(waitUntil([&] { return listedOn(device) && listedOn(device)->name == c.newName; }, 10000));
        EXPECT_EQ(sidebarName(*listedOn(device)), c.newName);
        // Reads the label from the device, independent of the monitor, so a name changed only in
        // the list would not pass.
        const auto info = platform::blockDeviceInfo(device.devicePath());
        ASSERT_TRUE(info);
        EXPECT_EQ(info->label, c.newName) << "the device itself carries the new label";
    }
}

// Formats one device three times in a row, from exFAT to FAT32 to NTFS and back to exFAT. Each
// step changes the type, so a format that did nothing would fail the type check.
TEST_F(SheetsRealVolumeTest, TheWizardFormatsARealDriveToEachFormatAndTheRescanShowsIt)
{
    SKIP_WITHOUT_REAL_DEVICES();
    const DiskVolume first = makeListedVolume(LoopVolume::Kind::exfat, "FMT" + suffix);
    ASSERT_TRUE(first.isMounted());
    LoopVolume& device = *volumes.back();
    const struct {
        FileSystemFormat format;
        QString name;
        QString blkidType;
    } steps[] = {
        {FileSystemFormat::fat32, "CARD" + suffix, "vfat"},
        {FileSystemFormat::ntfs, "Windows " + suffix, "ntfs"},
        {FileSystemFormat::exfat, "Back" + suffix, "exfat"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(rawValue(step.format).toStdString());
        // Looked up again in each round, because the previous format changed the name, the file
        // system and with them the record's id.
        const auto current = listedOn(device);
        ASSERT_TRUE(current);
        monitor->beginFormatWizard(*current);
        auto* wizard = presented<FormatVolumeWizardView>();
        ASSERT_TRUE(wizard);
        // The FAT32 step opens the disclosure before choosing; the other two formats are chosen
        // without it.
        if (step.format == FileSystemFormat::fat32)
            QTest::mouseClick(wizard->disclosureButton(), Qt::LeftButton);
        for (FormatChoiceButton* choice : wizard->choiceButtons())
            if (choice->format() == step.format)
                QTest::mouseClick(choice, Qt::LeftButton);
        // Stops before anything is erased if the click did not select the wanted format.
        ASSERT_EQ(monitor->selectedFormatType(), step.format);
        typeInto(wizard->nameField(), step.name);
        QTest::mouseClick(wizard->nextButton(), Qt::LeftButton);
        QTest::mouseClick(wizard->acknowledgementButton(), Qt::LeftButton);
        // A click on a disabled button does nothing, and the wait below would then end at once
        // without a format having run.
        ASSERT_TRUE(wizard->finalButton()->isEnabled());
        QTest::mouseClick(wizard->finalButton(), Qt::LeftButton);

        ASSERT_TRUE(waitUntil([&] { return !monitor->isFormattingInProgress(); }, 60000));
        EXPECT_FALSE(monitor->formatFailureMessage()) << monitor->formatFailureMessage().value_or("").toStdString();
        EXPECT_FALSE(monitor->formattingVolume()) << "a successful format closes the wizard";
        remember(device);
        ASSERT_TRUE(waitUntil([&] { return listedOn(device) && listedOn(device)->name == step.name; }, 10000));
        EXPECT_EQ(listedOn(device)->fileSystem, step.format);
        EXPECT_EQ(sidebarName(*listedOn(device)), step.name);
        // blkid's own type names are expected here: FAT32 is reported as "vfat".
        const auto info = platform::blockDeviceInfo(device.devicePath());
        ASSERT_TRUE(info);
        EXPECT_EQ(info->type, step.blkidType);
    }
}

TEST_F(SheetsRealVolumeTest, AFailedFormatStaysOnTheConfirmationStepWithTheReasonAndKeepsTheDrive)
{
    SKIP_WITHOUT_REAL_DEVICES();
    const DiskVolume volume = makeListedVolume(LoopVolume::Kind::exfat, "KEEP" + suffix);
    ASSERT_TRUE(volume.isMounted());
    LoopVolume& device = *volumes.back();
    monitor->beginFormatWizard(volume);
    auto* wizard = presented<FormatVolumeWizardView>();
    ASSERT_TRUE(wizard);
    QTest::mouseClick(wizard->disclosureButton(), Qt::LeftButton);
    for (FormatChoiceButton* choice : wizard->choiceButtons())
        if (choice->format() == FileSystemFormat::fat32)
            QTest::mouseClick(choice, Qt::LeftButton);
    // The name has exactly 11 characters, the most a FAT label may have, so the dot is the only
    // reason to refuse it.
    typeInto(wizard->nameField(), "Not.Allowed"); // FAT32 refuses "." in a label
    QTest::mouseClick(wizard->nextButton(), Qt::LeftButton);
    QTest::mouseClick(wizard->acknowledgementButton(), Qt::LeftButton);
    QTest::mouseClick(wizard->finalButton(), Qt::LeftButton);

    ASSERT_TRUE(waitUntil([&] { return !monitor->isFormattingInProgress(); }, 30000));
    // Compares with the pointer from before, so the same wizard must still be open and not a new
    // one.
    EXPECT_EQ(window->sheets().currentDialog(), wizard);
    EXPECT_EQ(monitor->formatWizardStep(), 2);
    EXPECT_TRUE(wizard->failureLabel()->isVisible());
    EXPECT_TRUE(wizard->failureLabel()->text().contains("cannot contain \".\"")) << wizard->failureLabel()->text().toStdString();
    EXPECT_TRUE(wizard->finalButton()->isEnabled()) << "another try is one press away";
    // Type and label on the device are still the old ones, so the refusal came before the drive
    // was overwritten.
    const auto info = platform::blockDeviceInfo(device.devicePath());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->type, "exfat");
    EXPECT_EQ(info->label, "KEEP" + suffix);

    // After a failure the wizard closes only on request, and closing it must also clear the
    // monitor's record of the volume being formatted.
    QTest::mouseClick(wizard->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return window->sheets().currentDialog() == nullptr; }, 2000));
    EXPECT_FALSE(monitor->formattingVolume());
}

} // namespace
