#pragma once

#include "updates/UpdateSheetViewModel.h"

#include <QDialog>
#include <QList>

class AppSettings;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QWidget;
class Spinner;
class UpdateService;

// The software-update sheet: draws the updater's status and forwards its buttons. Window
// modal over its parent. It closes itself when the updater lowers isShowingUpdateSheet;
// showing it is the presenter's part.
class UpdateSheetDialog final : public QDialog {
    Q_OBJECT

public:
    UpdateSheetDialog(UpdateService& updater, AppSettings& settings, QWidget* parent = nullptr);

    const UpdateSheetViewModel& viewModel() const { return m_model; }
    // The buttons of the footer as drawn, for tests.
    QList<QPushButton*> footerButtons() const;
    QPushButton* closeButton() const { return m_closeButton; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void refresh();
    void rebuildFooter();
    void perform(UpdateSheetViewModel::Action action);
    void fitHeight();

    UpdateService& m_updater;
    AppSettings& m_settings;
    UpdateSheetViewModel m_model;

    QLabel* m_title = nullptr;
    QLabel* m_versionLine = nullptr;
    QPushButton* m_closeButton = nullptr;
    // One part per content kind; only the current one is visible.
    QWidget* m_checking = nullptr;
    QLabel* m_checkingText = nullptr;
    QWidget* m_upToDate = nullptr;
    QLabel* m_upToDateHeading = nullptr;
    QLabel* m_upToDateDetail = nullptr;
    QWidget* m_available = nullptr;
    QLabel* m_availableHeading = nullptr;
    QWidget* m_notesBox = nullptr;
    QScrollArea* m_notesScroll = nullptr;
    QLabel* m_notes = nullptr;
    QWidget* m_downloading = nullptr;
    QLabel* m_downloadingText = nullptr;
    QLabel* m_percentage = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QWidget* m_installing = nullptr;
    QLabel* m_installingText = nullptr;
    QWidget* m_error = nullptr;
    QLabel* m_errorText = nullptr;
    QHBoxLayout* m_footer = nullptr;
    QList<QPushButton*> m_footerButtons;
    std::optional<UpdateSheetViewModel::Button> m_drawnPageButton;
    QList<UpdateSheetViewModel::Button> m_drawnButtons;
};
