#pragma once

#include "console/sheets/RenameSheetViewModel.h"
#include "console/sheets/SheetDialog.h"
#include "core/model/DiskVolume.h"

class AppSettings;
class DiskMonitorService;
class QLabel;
class QLineEdit;
class SymbolView;
class TintedButton;

// The sheet in which the user types a new name for a drive. It edits the monitor's
// rename text in place; the rename itself, its messages and the closing of the sheet
// belong to the monitor.
class RenameVolumeSheetView final : public SheetDialog {
    Q_OBJECT
public:
    // The volume is the one the monitor is renaming when the sheet is built.
    RenameVolumeSheetView(DiskMonitorService& monitor, AppSettings& settings, QWidget* parent = nullptr);

    RenameSheetViewModel viewModel() const;

    QLineEdit* nameField() const { return m_field; }
    TintedButton* saveButton() const { return m_save; }
    TintedButton* cancelButton() const { return m_cancel; }
    QLabel* ruleLabel() const { return m_rule; }

protected:
    bool escapeAllowed() const override { return viewModel().escapeCloses; }
    QAbstractButton* defaultButton() const override;
    void userDismissed() override;

private:
    void render();
    void save();

    DiskMonitorService& m_monitor;
    AppSettings& m_settings;
    DiskVolume m_volume;

    SymbolView* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_volumeLine = nullptr;
    QLineEdit* m_field = nullptr;
    QLabel* m_rule = nullptr;
    TintedButton* m_cancel = nullptr;
    TintedButton* m_save = nullptr;
};
