#include "SheetsFixture.h"

#include "console/onboarding/OnboardingPermissionView.h"
#include "console/sheets/FormatVolumeWizardView.h"
#include "console/sheets/RenameVolumeSheetView.h"
#include "console/sheets/SettingsSheetView.h"
#include "console/sheets/SupportServices.h"
#include "platform/fake/FakeFullDiskAccessGate.h"
#include "services/permission/PermissionService.h"

#include <QLabel>
#include <QLayout>
#include <QLocalServer>
#include <QTemporaryDir>

namespace {

// Every sheet and step in both languages, written to <build>/ui-shots/ for a person to look at.
class SheetShotsTest : public SheetsFixture {
protected:
    // Ends each file name, as in sheet-rename-en.png; without it the second language would
    // overwrite the pictures of the first.
    static QString suffix(AppLanguage language) { return language == AppLanguage::english ? "en" : "zh"; }
};

TEST_F(SheetShotsTest, FormatWizardEveryStep)
{
    for (const AppLanguage language : allAppLanguages) {
        setLanguage(language);
        monitor->beginFormatWizard(demo("demo-exfat-busy"));
        FormatVolumeWizardView wizard(*monitor, AppSettings::shared());
        present(wizard);
        saveShot(wizard, "format-step1-" + suffix(language));
        monitor->setShowAdvancedFormatOptions(true);
        // This choice stays in the monitor when the wizard moves on, so the step 2 pictures and
        // the failure text below speak of the same format.
        monitor->setSelectedFormatType(FileSystemFormat::fat32);
        saveShot(wizard, "format-step1-advanced-" + suffix(language));
        monitor->proceedToFormatStep2();
        saveShot(wizard, "format-step2-" + suffix(language));
        monitor->setHasCheckedEraseConfirmation(true);
        // The flag is set by hand and no format is started, so the picture does not depend on
        // catching a running job in time.
        monitor->setIsFormattingInProgress(true);
        saveShot(wizard, "format-step2-formatting-" + suffix(language));
        // Cleared before the message is set, so the failed picture does not show a format still in
        // progress.
        monitor->setIsFormattingInProgress(false);
        monitor->setFormatFailureMessage(
            language == AppLanguage::english
                ? QStringLiteral("Could not format \"SanDisk Extreme Pro SD\" as FAT32: FAT32 names can be at most 11 characters long")
                : QStringLiteral("無法將「SanDisk Extreme Pro SD」格式化為 FAT32：FAT32 名稱最多只能有 11 個字元"));
        saveShot(wizard, "format-step2-failed-" + suffix(language));
        monitor->setFormattingVolume(std::nullopt);
    }
}

TEST_F(SheetShotsTest, RenameSheetPlainAndWithABrokenRule)
{
    for (const AppLanguage language : allAppLanguages) {
        setLanguage(language);
        monitor->beginRename(demo("demo-exfat-busy"));
        RenameVolumeSheetView sheet(*monitor, AppSettings::shared());
        present(sheet);
        saveShot(sheet, "rename-" + suffix(language));
        // The 19-character name is written to the monitor and not typed, so the second picture
        // relies on the open sheet following the monitor's text.
        monitor->setRenameInputText(QStringLiteral("Holiday Photos 2026"));
        saveShot(sheet, "rename-rule-" + suffix(language));
        monitor->setRenamingVolume(std::nullopt);
    }
}

TEST_F(SheetShotsTest, SettingsEveryTabAndAMissingEngine)
{
    engine->setHasFuseDevice(true);
    engine->setHasKernelNTFSDriver(true);
    // Both tools are listed under several directories, so a search finds them whichever of these
    // it tries first.
    engine->setExecutables({"/usr/bin/ntfs-3g", "/usr/sbin/ntfs-3g", "/bin/ntfs-3g", "/usr/bin/ntfsfix", "/sbin/ntfsfix",
                            "/usr/sbin/ntfsfix", "/bin/ntfsfix"});
    SupportServices::install({.isSupportedDistribution = [] { return true; }});
    for (const AppLanguage language : allAppLanguages) {
        setLanguage(language);
        AppSettings::shared().setIsShowingSettings(true);
        SettingsSheetView sheet(AppSettings::shared(), *monitor);
        present(sheet);
        // The order must match the tab indexes, and the length the loop's bound: tab 1 in English
        // becomes sheet-settings-automation-en.png.
        const QStringList tabs{"general", "automation", "support"};
        for (int tab = 0; tab < 3; ++tab) {
            AppSettings::shared().setSelectedSettingsTab(tab);
            saveShot(sheet, "settings-" + tabs[tab] + "-" + suffix(language));
        }
        AppSettings::shared().setIsShowingSettings(false);
    }
    SupportServices::install({.isSupportedDistribution = [] { return false; }});
    // Takes away the tools and the kernel driver for the second half; the FUSE device set above
    // stays present.
    engine->setExecutables({});
    engine->setHasKernelNTFSDriver(false);
    for (const AppLanguage language : allAppLanguages) {
        setLanguage(language);
        // Chosen before the sheet is built, so it opens on the support tab, the only one pictured
        // in this half.
        AppSettings::shared().setSelectedSettingsTab(2);
        SettingsSheetView sheet(AppSettings::shared(), *monitor);
        present(sheet);
        saveShot(sheet, "settings-support-no-engine-" + suffix(language));
    }
    SupportServices::install({.isSupportedDistribution = [] { return false; }});
}

TEST_F(SheetShotsTest, OnboardingWaitingAndGranted)
{
    // A gate whose one protected file exists and cannot be opened: access is missing.
    QTemporaryDir home;
    const QString guarded = home.path() + "/guarded";
    // On Unix a listening local server leaves a socket file at its path. Opening that file fails
    // for every user, root included, whereas cleared permission bits would not stop root. The
    // server must stay alive while the waiting pictures are taken.
    QLocalServer socket;
    ASSERT_TRUE(socket.listen(guarded));
    auto gate = std::make_shared<platform::FakeFullDiskAccessGate>(
        platform::ProtectedFileLocations{.files = {guarded}, .directory = home.path() + "/none"});
    platform::FullDiskAccessGate::install(gate);
    // Drops a service made under an earlier gate, so the pages below read their status through the
    // new one.
    PermissionService::resetSharedForTesting();
    for (const AppLanguage language : allAppLanguages) {
        setLanguage(language);
        OnboardingPermissionView page(PermissionService::shared(), AppSettings::shared());
        page.resize(780, 500);
        present(page);
        saveShot(page, "onboarding-waiting-" + suffix(language));
        // The same page is stretched from 780 by 500 to 1100 by 640, which shows how its layout
        // spreads when there is room to spare.
        page.resize(1100, 640);
        saveShot(page, "onboarding-wide-" + suffix(language));
    }
    platform::FullDiskAccessGate::install(std::make_shared<platform::FakeFullDiskAccessGate>(std::nullopt));
    // The shared service is kept and asked to look again, so the change from waiting to granted
    // goes through a refresh and not through a new service.
    PermissionService::shared().refreshFullDiskAccessStatus();
    for (const AppLanguage language : allAppLanguages) {
        setLanguage(language);
        OnboardingPermissionView page(PermissionService::shared(), AppSettings::shared());
        page.resize(780, 500);
        present(page);
        saveShot(page, "onboarding-granted-" + suffix(language));
    }
    // The service goes before its gate, so it is not left running with none installed.
    PermissionService::resetSharedForTesting();
    platform::FullDiskAccessGate::install(nullptr);
}

} // namespace
