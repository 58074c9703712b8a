#pragma once

#include "core/model/NotchMountPromptMode.h"
#include "core/text/AppLanguage.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the settings sheet shows: its header, tabs, the General and Automation cards and
// the footer. Every switch and picker names the setting it writes; the sheet writes it
// into the settings object the moment the user flips it.
enum class SettingsSwitch {
    launchAtLogin,
    showInternalDrives,
    autoMountNTFSReadWrite,
    autoCleanGhostOnEject,
    preventNetworkDSStores,
    sleepGuardEnabled,
};

enum class SettingsTab { general, automation, support };

struct SettingsValues {
    AppLanguage language = AppLanguage::english;
    int selectedSettingsTab = 0;
    bool launchAtLogin = false;
    bool showInternalDrives = true;
    NotchMountPromptMode notchMountPromptMode = NotchMountPromptMode::crossPlatformAndNetwork;
    bool autoMountNTFSReadWrite = true;
    bool autoCleanGhostOnEject = true;
    bool preventNetworkDSStores = false;
    bool sleepGuardEnabled = true;
};

struct SettingsSwitchRow {
    SettingsSwitch key = SettingsSwitch::launchAtLogin;
    QString title;
    QString subtitle;
    bool isOn = false;

    bool operator==(const SettingsSwitchRow&) const = default;
};

template <typename Value>
struct PickerOption {
    Value value;
    QString text;

    bool operator==(const PickerOption&) const = default;
};

struct SettingsSheetViewModel {
    QString title;
    QString closeAccessibleName;
    QStringList tabTitles; // General, Automation, Support
    SettingsTab shownTab = SettingsTab::general;
    int selectedTabIndex = 0; // the picker's segment: 0, 1, or 2 for any other value

    // General.
    QString languageLabel;
    QList<PickerOption<AppLanguage>> languageOptions; // the same in both languages
    AppLanguage language = AppLanguage::english;
    SettingsSwitchRow launchAtLoginRow;
    SettingsSwitchRow internalDisksRow;
    QString notchTitle;
    QString notchSubtitle;
    QList<PickerOption<NotchMountPromptMode>> notchOptions;
    NotchMountPromptMode notchMode = NotchMountPromptMode::crossPlatformAndNetwork;

    // Automation, top to bottom (a divider between neighbours).
    QList<SettingsSwitchRow> automationRows;

    // Footer.
    QString versionText;
    QString doneText;
    // Escape answers like Done; closing keeps every change.
    bool escapeCloses = true;

    static SettingsSheetViewModel make(const SettingsValues& values, bool supportsPrivilegedDiskOperations,
                                       const QString& currentVersion);
    static SettingsTab tabFor(int selectedSettingsTab);
};
