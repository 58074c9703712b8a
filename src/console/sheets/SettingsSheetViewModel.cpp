/*
 * Turns a plain copy of the settings into everything the settings sheet displays: texts in the
 * chosen language, the tab to show, the picker options and the switch rows. It reads no settings
 * object and keeps no state, so the same inputs give the same result. The order of the lists
 * matters, because the view turns a clicked position back into a value by its index.
 */
#include "console/sheets/SettingsSheetViewModel.h"

#include "core/text/L10n.h"
#include "core/text/Pick.h"

// Any number other than 0 or 1 lands on Support, so a stored 7 or -1 still opens a tab.
SettingsTab SettingsSheetViewModel::tabFor(int selectedSettingsTab)
{
    switch (selectedSettingsTab) {
    case 0: return SettingsTab::general;
    case 1: return SettingsTab::automation;
    default: return SettingsTab::support;
    }
}

SettingsSheetViewModel SettingsSheetViewModel::make(const SettingsValues& v, bool supportsPrivilegedDiskOperations,
                                                    const QString& currentVersion)
{
    const AppLanguage lang = v.language;
    SettingsSheetViewModel vm;
    vm.title = L10n{lang}.settingsTitle();
    vm.closeAccessibleName = pick(lang, u"Close", u"關閉");
    vm.tabTitles = {pick(lang, u"General", u"一般"), pick(lang, u"Automation", u"自動化"),
                    pick(lang, u"Support", u"支援與更新")};
    vm.shownTab = tabFor(v.selectedSettingsTab);
    // Taken from the resolved tab and not from the stored number, so a stored 7 highlights the tab
    // that is shown. The SettingsTab values must follow the order of tabTitles.
    vm.selectedTabIndex = static_cast<int>(vm.shownTab);

    vm.languageLabel = pick(lang, u"Interface Language", u"介面語言");
    // Each language is named in its own script and skips pick, so readers can find theirs
    // whichever language is active.
    vm.languageOptions = {{AppLanguage::zhHant, QStringLiteral("繁體中文")},
                          {AppLanguage::english, QStringLiteral("English")}};
    vm.language = lang;
    vm.launchAtLoginRow = {SettingsSwitch::launchAtLogin, pick(lang, u"Launch at Login", u"開機自動啟動"),
                           pick(lang, u"Start Brindleaf automatically when you log in",
                                u"登入 Mac 時自動於背景啟動 Brindleaf"),
                           v.launchAtLogin};
    vm.internalDisksRow = {SettingsSwitch::showInternalDrives,
                           pick(lang, u"Show Internal System Disks", u"顯示 Mac 內建磁碟"),
                           pick(lang, u"Display internal macOS volumes in the sidebar", u"於側邊欄列出內建系統磁碟"),
                           v.showInternalDrives};
    vm.notchTitle = pick(lang, u"Notch Dynamic Notifications", u"瀏海動態通知");
    vm.notchSubtitle = pick(lang, u"Choose which external drive formats trigger a top-screen alert",
                            u"插入外接磁碟時依格式決定是否於螢幕頂部彈出提醒");
    vm.notchOptions = {
        {NotchMountPromptMode::crossPlatformAndNetwork, pick(lang, u"Cross-Platform & Network", u"跨平台與網路共享")},
        {NotchMountPromptMode::allExternal, pick(lang, u"All External & Network", u"所有外接與網路")},
        {NotchMountPromptMode::off, pick(lang, u"Off", u"關閉")},
    };
    vm.notchMode = v.notchMountPromptMode;

    // With the flag set there are four rows: NTFS, hidden files, network shares, sleep. Without it
    // only hidden files and sleep remain. The view creates its row widgets from this list once, so
    // the flag has to stay the same while a sheet is open.
    if (supportsPrivilegedDiskOperations)
        vm.automationRows.append({SettingsSwitch::autoMountNTFSReadWrite,
                                  pick(lang, u"Auto-Enable NTFS Read/Write", u"自動啟用 NTFS 讀寫"),
                                  pick(lang, u"Automatically mount trusted NTFS drives as Read/Write",
                                       u"插入已信任的 NTFS 硬碟時自動掛載為可讀寫"),
                                  v.autoMountNTFSReadWrite});
    vm.automationRows.append({SettingsSwitch::autoCleanGhostOnEject,
                              pick(lang, u"Clean Hidden Files Before Eject", u"退出前自動清理垃圾檔"),
                              pick(lang, u"Remove .DS_Store and ._* files when ejecting drives or network shares",
                                   u"安全退出外接磁碟或網路共享時自動移除 .DS_Store 與 ._* 檔案"),
                              v.autoCleanGhostOnEject});
    // Tested a second time, apart from the block above, to keep this row between the two that are
    // present in both cases.
    if (supportsPrivilegedDiskOperations)
        vm.automationRows.append(
            {SettingsSwitch::preventNetworkDSStores,
             pick(lang, u"Prevent .DS_Store on Network Shares", u"禁止在網路共享建立 .DS_Store"),
             pick(lang, u"Stop Finder from writing .DS_Store on NAS/SMB shares at the source",
                  u"從源頭阻止 Finder 瀏覽 NAS 或區網 PC 時產生 .DS_Store（重新登入後完全生效）"),
             v.preventNetworkDSStores});
    vm.automationRows.append(
        {SettingsSwitch::sleepGuardEnabled, pick(lang, u"Sleep Guard Auto-Unmount", u"休眠時自動卸載保護"),
         pick(lang, u"Safely unmount external drives & network shares on sleep; remount physical drives on wake",
              u"休眠前卸載外接硬碟與網路共享，喚醒後僅自動掛回實體硬碟"),
         v.sleepGuardEnabled});

    // The "v" is added here, so the version should come without one: 1.2.0 ends up as v1.2.0.
    vm.versionText = QStringLiteral("Brindleaf v") + currentVersion;
    vm.doneText = pick(lang, u"Done", u"完成");
    return vm;
}
