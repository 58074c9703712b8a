/*
 * Declares the sheet in which a user fills in and sends an issue report. It keeps pointers to the
 * widgets whose content changes, so that refresh() can update them in place from the latest view
 * model.
 */
#pragma once

#include "updates/FeedbackSheetViewModel.h"

#include <QDialog>

class AppSettings;
class DiskMonitorService;
class FeedbackService;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class Spinner;

// The issue-report sheet: a form bound to the feedback service, then a thank-you panel.
// Window modal over its parent; closes itself when the service lowers isShowingSheet.
class FeedbackSheetDialog final : public QDialog {
    Q_OBJECT

public:
    FeedbackSheetDialog(FeedbackService& feedback, AppSettings& settings, DiskMonitorService& monitor,
                        QWidget* parent = nullptr);

    // The model of the last refresh(). It is assigned in place, so the reference stays valid as
    // long as the dialog and shows later states too.
    const FeedbackSheetViewModel& viewModel() const { return m_model; }
    QPushButton* submitButton() const { return m_submit; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* doneButton() const { return m_done; }
    QPlainTextEdit* descriptionEditor() const { return m_editor; }
    QLabel* errorLabel() const { return m_errorText; }
    Spinner* spinner() const { return m_spinner; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Safe to call repeatedly: it rebuilds the model and rewrites the widgets without recreating
    // them.
    void refresh();
    void cancel();
    void fitHeight();

    // Not owned. All three have to outlive the dialog, whose slots use them.
    FeedbackService& m_feedback;
    AppSettings& m_settings;
    DiskMonitorService& m_monitor;
    FeedbackSheetViewModel m_model;

    // Set once in the constructor. The widgets belong to Qt's parent tree and are destroyed with
    // the dialog, so nothing here deletes them.
    QLabel* m_title = nullptr;
    QWidget* m_form = nullptr;
    QLabel* m_categoryLabel = nullptr;
    QComboBox* m_category = nullptr;
    QLabel* m_descriptionLabel = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    QCheckBox* m_diagnostics = nullptr;
    QLabel* m_diagnosticsTitle = nullptr;
    QLabel* m_diagnosticsDetail = nullptr;
    QLabel* m_errorText = nullptr;
    QWidget* m_footer = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_submit = nullptr;
    Spinner* m_spinner = nullptr;
    QLabel* m_submitText = nullptr;
    QWidget* m_thankYou = nullptr;
    QLabel* m_thankYouTitle = nullptr;
    QLabel* m_thankYouText = nullptr;
    QPushButton* m_done = nullptr;
};
