#pragma once

#include "console/onboarding/OnboardingViewModel.h"

#include <QWidget>

class AppIconDragCard;
class AppSettings;
class PermissionService;
class QLabel;
class Spinner;
class SymbolView;
class TintedButton;

// The page that fills the console window while the system's Full Disk Access permission
// is missing: why it is needed, three steps, the application's icon to drag into the
// permission list, and whether the grant has arrived. It never leaves by itself: the
// window replaces it once the permission service reports the grant.
class OnboardingPermissionView final : public QWidget {
    Q_OBJECT
public:
    OnboardingPermissionView(PermissionService& permissions, AppSettings& settings, QWidget* parent = nullptr);

    OnboardingViewModel viewModel() const;

    TintedButton* languagePill() const { return m_pill; }
    TintedButton* openSettingsButton() const { return m_open; }
    TintedButton* revealButton() const { return m_reveal; }
    TintedButton* checkAgainButton() const { return m_checkAgain; }
    AppIconDragCard* dragCard() const { return m_dragCard; }
    QLabel* statusLabel() const { return m_status; }
    Spinner* waitingSpinner() const { return m_spinner; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void render();

    PermissionService& m_permissions;
    AppSettings& m_settings;

    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    TintedButton* m_pill = nullptr;
    QLabel* m_dragTitle = nullptr;
    AppIconDragCard* m_dragCard = nullptr;
    QLabel* m_dragHint = nullptr;
    QList<SymbolView*> m_stepIcons;
    QList<QLabel*> m_stepTitles;
    QList<QLabel*> m_stepDescriptions;
    TintedButton* m_open = nullptr;
    TintedButton* m_reveal = nullptr;
    QWidget* m_footer = nullptr;
    Spinner* m_spinner = nullptr;
    SymbolView* m_grantedIcon = nullptr;
    QLabel* m_status = nullptr;
    TintedButton* m_checkAgain = nullptr;
};
