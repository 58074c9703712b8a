#pragma once

#include "console/sheets/FormatWizardViewModel.h"
#include "console/sheets/SheetDialog.h"
#include "core/model/DiskVolume.h"

class AppSettings;
class DiskMonitorService;
class FormatChoiceButton;
class ChoiceMark;
class QLabel;
class QLineEdit;
class SheetCard;
class Spinner;
class TintedButton;
class ContentButton;

// The two-step sheet in which the user erases an external drive: how it will be used
// (format and new name), then the erase confirmation. Every control writes the monitor's
// wizard state or calls one of its operations; the sheet keeps nothing of its own.
class FormatVolumeWizardView final : public SheetDialog {
    Q_OBJECT
public:
    // The volume is the one the monitor opened the wizard for, kept as handed over.
    FormatVolumeWizardView(DiskMonitorService& monitor, AppSettings& settings, QWidget* parent = nullptr);

    FormatWizardViewModel viewModel() const;

    // For tests and the accessibility walk.
    TintedButton* closeButton() const { return m_close; }
    TintedButton* cancelButton() const { return m_cancel; }
    TintedButton* nextButton() const { return m_next; }
    TintedButton* backButton() const { return m_back; }
    TintedButton* finalButton() const { return m_final; }
    TintedButton* disclosureButton() const { return m_disclosure; }
    ContentButton* acknowledgementButton() const { return m_ack; }
    QLineEdit* nameField() const { return m_name; }
    QList<FormatChoiceButton*> choiceButtons() const;
    QLabel* failureLabel() const { return m_failureText; }
    Spinner* spinner() const { return m_spinner; }

protected:
    bool escapeAllowed() const override { return viewModel().escapeCloses; }
    void userDismissed() override;

private:
    QWidget* buildStep1();
    QWidget* buildStep2();
    void render();
    void startFormat();

    DiskMonitorService& m_monitor;
    AppSettings& m_settings;
    DiskVolume m_volume;
    bool m_shownConfirmation = false;

    QLabel* m_title = nullptr;
    TintedButton* m_close = nullptr;
    QLabel* m_warningTitle = nullptr;
    QLabel* m_warningDescription = nullptr;
    QWidget* m_step1 = nullptr;
    QWidget* m_step2 = nullptr;

    QLabel* m_question = nullptr;
    QList<FormatChoiceButton*> m_cards;
    TintedButton* m_disclosure = nullptr;
    QWidget* m_advanced = nullptr;
    QList<FormatChoiceButton*> m_rows;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_name = nullptr;
    TintedButton* m_cancel = nullptr;
    TintedButton* m_next = nullptr;

    QList<QLabel*> m_summaryLabels;
    QList<QLabel*> m_summaryValues;
    ContentButton* m_ack = nullptr;
    ChoiceMark* m_ackMark = nullptr;
    QLabel* m_ackText = nullptr;
    SheetCard* m_failure = nullptr;
    QLabel* m_failureText = nullptr;
    TintedButton* m_back = nullptr;
    Spinner* m_spinner = nullptr;
    TintedButton* m_final = nullptr;
};
