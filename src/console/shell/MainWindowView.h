#pragma once

#include "console/model/ShellModel.h"
#include "console/model/SidebarModel.h"
#include "console/model/VolumeDetailModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AppSettings;
class ConsoleActionRunner;
class DiskMonitorService;
class EmptyStateView;
class PermissionService;
class QSplitter;
class QStackedWidget;
class RebuildCoalescer;
class SidebarView;
class ToastLine;
class VolumeDetailView;

// The root view of the console window: the page switch between the Full Disk Access
// onboarding page and the console (sidebar, detail page or empty state, toast line). It
// reads the monitor, the settings and the permission service again after any of their
// change signals, once per turn of the event loop, and updates its views in place.
class MainWindowView final : public QWidget {
    Q_OBJECT
public:
    // Taking the permission service here is its first use at launch: it checks at once and,
    // on the direct track without access, starts polling.
    MainWindowView(DiskMonitorService& monitor, AppSettings& settings, QWidget* parent = nullptr);
    ~MainWindowView() override;

    // The onboarding page is built elsewhere; until one is set a blank placeholder holds its
    // place. The view takes ownership.
    void setOnboardingPage(QWidget* page);
    // The page is made by make when it is first shown or asked for: a start straight into the
    // console never builds it.
    void setOnboardingPageMaker(std::function<QWidget*()> make);
    QWidget* onboardingPage() const;

    ConsolePage currentPage() const { return m_page; }
    // Runs a pending rebuild now (tests, and before the first paint).
    void flush();
    int rebuildCount() const;

    SidebarView* sidebar() const { return m_sidebar; }
    // Made when a volume is first selected: a start without one never builds the page.
    VolumeDetailView* detail() const;
    EmptyStateView* emptyState() const;
    ToastLine* toast() const { return m_toast; }
    QWidget* consolePage() const { return m_console; }
    bool showsEmptyState() const;
    ConsoleActionRunner& actions() const { return *m_actions; }

Q_SIGNALS:
    void pageChanged(ConsolePage page);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void placeToast();
    void showInColumn(QWidget* page);

    QPointer<DiskMonitorService> m_monitor;
    QPointer<AppSettings> m_settings;
    PermissionService& m_permissions;
    ConsoleActionRunner* m_actions;
    RebuildCoalescer* m_coalescer;
    QStackedWidget* m_pages;
    QWidget* m_onboarding;
    std::function<QWidget*()> m_makeOnboarding;
    QWidget* m_console;
    QSplitter* m_split;
    SidebarView* m_sidebar;
    QStackedWidget* m_detailColumn;
    mutable VolumeDetailView* m_detail = nullptr;
    mutable EmptyStateView* m_empty = nullptr;
    ToastLine* m_toast;
    ConsolePage m_page = ConsolePage::console;
};
