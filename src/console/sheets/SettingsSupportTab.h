#pragma once

#include "console/sheets/SupportTabViewModel.h"

#include <QWidget>

class QLabel;
class SheetDivider;
class SymbolView;
class TintedButton;

// The Support tab of the settings sheet: the update check (only where the application
// updates itself), the issue report, and what this machine offers the NTFS engine.
class SettingsSupportTab final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSupportTab(QWidget* parent = nullptr);

    void render(const SupportTabViewModel& vm);
    TintedButton* checkNowButton() const { return m_checkNow; }
    TintedButton* reportButton() const { return m_report; }
    QList<QLabel*> engineDetails() const { return m_details; }

Q_SIGNALS:
    void checkForUpdatesRequested();
    void reportIssueRequested();

private:
    QWidget* m_updatesRow = nullptr;
    SheetDivider* m_updatesDivider = nullptr;
    QLabel* m_updatesTitle = nullptr;
    QLabel* m_updatesSubtitle = nullptr;
    TintedButton* m_checkNow = nullptr;
    QLabel* m_reportTitle = nullptr;
    TintedButton* m_report = nullptr;
    QLabel* m_engineTitle = nullptr;
    QList<SymbolView*> m_symbols;
    QList<QLabel*> m_titles;
    QList<QLabel*> m_details;
};
