#pragma once

#include "console/sheets/SettingsSheetViewModel.h"
#include "console/sheets/SheetDialog.h"
#include "console/sheets/SupportTabViewModel.h"
#include "services/ntfs/NTFSDriverEnvironment.h"

#include <QPointer>

class AppSettings;
class DiskMonitorService;
class QComboBox;
class QLabel;
class QScrollArea;
class SegmentedPicker;
class SettingsSupportTab;
class SettingsSwitchRowView;
class TintedButton;

// The preferences sheet: General, Automation and Support tabs. Every switch and picker
// writes its setting the moment it changes, and the settings object stores and applies
// it; there is no Apply or Cancel, and closing the sheet in any way keeps every change.
class SettingsSheetView final : public SheetDialog {
    Q_OBJECT
public:
    // Takes the engine snapshot once, as the sheet is built.
    SettingsSheetView(AppSettings& settings, DiskMonitorService& monitor, QWidget* parent = nullptr);

    SettingsSheetViewModel viewModel() const;
    SupportTabViewModel supportViewModel() const;

    SegmentedPicker* tabPicker() const { return m_tabs; }
    SegmentedPicker* languagePicker() const { return m_languagePicker; }
    QComboBox* notchPicker() const { return m_notchPicker; }
    QList<SettingsSwitchRowView*> switchRows() const;
    SettingsSupportTab* supportTab() const { return m_support; }
    TintedButton* doneButton() const { return m_done; }
    TintedButton* closeButton() const { return m_close; }

protected:
    bool escapeAllowed() const override { return viewModel().escapeCloses; }
    void userDismissed() override;

private:
    QWidget* buildGeneral();
    QWidget* buildAutomation();
    void render();
    void setSwitch(SettingsSwitch key, bool on);
    void dismissThen(std::function<void()> action);

    AppSettings& m_settings;
    QPointer<DiskMonitorService> m_monitor;
    NTFSDriverEnvironment m_env;

    QLabel* m_title = nullptr;
    TintedButton* m_close = nullptr;
    SegmentedPicker* m_tabs = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_general = nullptr;
    QWidget* m_automation = nullptr;
    SettingsSupportTab* m_support = nullptr;

    QLabel* m_languageLabel = nullptr;
    SegmentedPicker* m_languagePicker = nullptr;
    SettingsSwitchRowView* m_launchRow = nullptr;
    SettingsSwitchRowView* m_internalRow = nullptr;
    QLabel* m_notchTitle = nullptr;
    QLabel* m_notchSubtitle = nullptr;
    QComboBox* m_notchPicker = nullptr;
    QWidget* m_automationCard = nullptr;
    QList<SettingsSwitchRowView*> m_automationRows;
    QList<QWidget*> m_automationDividers;

    QLabel* m_version = nullptr;
    TintedButton* m_done = nullptr;
};
