/*
 * Checks what SettingsSheetViewModel::make derives from a SettingsValues, a flag for privileged
 * operations and a version string. The tests cover the choice of tab, the set and order of the
 * automation switches, the on state of the rows, the labels in both languages and the notch
 * picker. Most inputs name only the setting under test and leave the rest at their defaults. Rows
 * and options are read by index, so their order is part of what is checked.
 */
#include "console/sheets/SettingsSheetViewModel.h"

#include <gtest/gtest.h>

namespace {

// Reduces rows to their keys, so one comparison covers both which switches appear and in what
// order, without involving titles or states.
QList<SettingsSwitch> keys(const QList<SettingsSwitchRow>& rows)
{
    QList<SettingsSwitch> result;
    for (const auto& row : rows)
        result.append(row.key);
    return result;
}

TEST(SettingsSheetViewModel, AnyTabValueButZeroOrOneShowsSupport)
{
    // The tab is stored as a plain int and can hold any number. Both -1 and 9 must land on support
    // with segment 2, which keeps the selected index inside the three tab titles.
    const struct {
        int stored;
        SettingsTab tab;
        int segment;
    } cases[] = {{0, SettingsTab::general, 0}, {1, SettingsTab::automation, 1}, {2, SettingsTab::support, 2},
                 {-1, SettingsTab::support, 2}, {9, SettingsTab::support, 2}};
    for (const auto& c : cases) {
        const auto vm = SettingsSheetViewModel::make({.selectedSettingsTab = c.stored}, true, "0.1.0");
        EXPECT_EQ(vm.shownTab, c.tab) << c.stored;
        EXPECT_EQ(vm.selectedTabIndex, c.segment) << c.stored;
    }
}

TEST(SettingsSheetViewModel, AutomationRowsFollowThePrivilegedOperations)
{
    // The flag decides which rows exist. With false, the NTFS auto-mount and network .DS_Store
    // switches disappear, and the remaining two keep their relative order.
    const auto full = SettingsSheetViewModel::make({}, true, "1");
    EXPECT_EQ(keys(full.automationRows),
              (QList<SettingsSwitch>{SettingsSwitch::autoMountNTFSReadWrite, SettingsSwitch::autoCleanGhostOnEject,
                                     SettingsSwitch::preventNetworkDSStores, SettingsSwitch::sleepGuardEnabled}));
    const auto store = SettingsSheetViewModel::make({}, false, "1");
    EXPECT_EQ(keys(store.automationRows),
              (QList<SettingsSwitch>{SettingsSwitch::autoCleanGhostOnEject, SettingsSwitch::sleepGuardEnabled}));
}

TEST(SettingsSheetViewModel, EverySwitchShowsItsSettingsValue)
{
    // The two general settings have opposite values, so swapping their rows would fail the test.
    const SettingsValues values{.launchAtLogin = true, .showInternalDrives = false, .autoMountNTFSReadWrite = false,
                                .autoCleanGhostOnEject = true, .preventNetworkDSStores = true,
                                .sleepGuardEnabled = false};
    const auto vm = SettingsSheetViewModel::make(values, true, "1");
    EXPECT_TRUE(vm.launchAtLoginRow.isOn);
    EXPECT_FALSE(vm.internalDisksRow.isOn);
    // These follow the row order of the full list: auto-mount, ghost cleaning, network stores,
    // sleep guard. Reordering the rows means reordering this list too.
    const QList<bool> automation{false, true, true, false};
    for (int i = 0; i < automation.size(); ++i)
        EXPECT_EQ(vm.automationRows[i].isOn, automation[i]) << i;
}

TEST(SettingsSheetViewModel, LanguageRelabelsEverythingButTheLanguageOptionsAndTheVersion)
{
    const auto en = SettingsSheetViewModel::make({.language = AppLanguage::english}, true, "0.1.0");
    const auto zh = SettingsSheetViewModel::make({.language = AppLanguage::zhHant}, true, "0.1.0");
    EXPECT_EQ(en.title, "Preferences & Driver Status");
    EXPECT_EQ(zh.title, "偏好設定與驅動狀態");
    EXPECT_EQ(en.tabTitles, QStringList({"General", "Automation", "Support"}));
    EXPECT_EQ(zh.tabTitles, QStringList({"一般", "自動化", "支援與更新"}));
    EXPECT_EQ(en.doneText, "Done");
    EXPECT_EQ(zh.doneText, "完成");
    // Each language is named in its own script whatever the current language is, so users can
    // still find theirs after a wrong choice.
    EXPECT_EQ(en.languageOptions, zh.languageOptions);
    EXPECT_EQ(en.languageOptions.at(0).text, "繁體中文");
    EXPECT_EQ(en.languageOptions.at(1).text, "English");
    EXPECT_EQ(en.versionText, "Brindleaf v0.1.0");
    EXPECT_EQ(zh.versionText, en.versionText);
    EXPECT_EQ(zh.launchAtLoginRow.title, "開機自動啟動");
    EXPECT_TRUE(en.escapeCloses);
}

TEST(SettingsSheetViewModel, NotchPickerOffersTheThreeModesInOrder)
{
    const auto vm = SettingsSheetViewModel::make({.notchMountPromptMode = NotchMountPromptMode::off}, true, "1");
    // The assertion ends the test on a wrong size, before the indexed reads below could run past
    // the list.
    ASSERT_EQ(vm.notchOptions.size(), 3);
    EXPECT_EQ(vm.notchOptions[0], (PickerOption<NotchMountPromptMode>{NotchMountPromptMode::crossPlatformAndNetwork,
                                                                       "Cross-Platform & Network"}));
    EXPECT_EQ(vm.notchOptions[1].value, NotchMountPromptMode::allExternal);
    EXPECT_EQ(vm.notchOptions[2], (PickerOption<NotchMountPromptMode>{NotchMountPromptMode::off, "Off"}));
    // The selection is held as a value, not as a position in notchOptions.
    EXPECT_EQ(vm.notchMode, NotchMountPromptMode::off);
}

} // namespace
