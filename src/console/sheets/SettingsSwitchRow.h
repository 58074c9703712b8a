#pragma once

#include "console/sheets/SettingsSheetViewModel.h"

#include <QWidget>

class QLabel;
class SwitchButton;

// A titled switch: title and subtitle on the left, the switch on the right. The switch
// is named by the title for screen readers; a flip only asks, the owner writes the
// setting and the row shows what the setting then holds.
class SettingsSwitchRowView final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSwitchRowView(QWidget* parent = nullptr);

    void render(const SettingsSwitchRow& row);
    SettingsSwitch key() const { return m_key; }
    SwitchButton* switchButton() const { return m_switch; }

Q_SIGNALS:
    void toggleRequested(SettingsSwitch key, bool on);

private:
    SettingsSwitch m_key = SettingsSwitch::launchAtLogin;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    SwitchButton* m_switch = nullptr;
};
