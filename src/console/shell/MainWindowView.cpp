/*
 * Turns the state of the monitor, the settings and the permission service into widgets through one
 * function, rebuild(). The constructor and the change signals only schedule it on the coalescer,
 * and flush() runs a pending pass at once. A pass picks the page first, then fills the sidebar,
 * the detail column and the toast from freshly read values. The detail page, the empty state and
 * the onboarding page are made on demand. User requests travel the other way, from the views'
 * signals to m_actions.
 */
#include "console/shell/MainWindowView.h"

#include "console/detail/VolumeDetailView.h"
#include "console/shell/ConsoleActionRunner.h"
#include "console/shell/EmptyStateView.h"
#include "console/shell/ToastLine.h"
#include "console/sidebar/SidebarView.h"
#include "monitor/DiskMonitorService.h"
#include "core/settings/AppSettings.h"
#include "services/diskutility/DiskUtilityService.h"
#include "services/permission/PermissionService.h"
#include "ui/RebuildCoalescer.h"

#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

// Members are initialized in the order the header declares them: m_console has to stay declared
// before m_split and m_toast, which take it as their parent.
MainWindowView::MainWindowView(DiskMonitorService& monitor, AppSettings& settings, QWidget* parent)
    : QWidget(parent)
    , m_monitor(&monitor)
    , m_settings(&settings)
    , m_permissions(PermissionService::shared())
    , m_actions(new ConsoleActionRunner(monitor, settings, this))
    , m_coalescer(new RebuildCoalescer([this] { rebuild(); }, this))
    , m_pages(new QStackedWidget(this))
    , m_onboarding(new QWidget)
    , m_console(new QWidget)
    , m_split(new QSplitter(Qt::Horizontal, m_console))
    , m_sidebar(new SidebarView)
    , m_detailColumn(new QStackedWidget)
    , m_toast(new ToastLine(m_console))
{
    setWindowTitle(QStringLiteral("Brindleaf"));
    m_onboarding->setAccessibleName(QStringLiteral("onboarding"));
    m_pages->addWidget(m_onboarding);
    m_pages->addWidget(m_console);

    m_sidebar->setMinimumWidth(235);
    m_sidebar->setMaximumWidth(290);
    m_split->addWidget(m_sidebar);
    m_split->addWidget(m_detailColumn);
    // Extra width goes to the detail column; the sidebar moves only between its limits of 235 and
    // 290.
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    m_split->setChildrenCollapsible(false);
    m_split->setSizes({255, 600});
    auto* consoleLayout = new QVBoxLayout(m_console);
    consoleLayout->setContentsMargins(0, 0, 0, 0);
    consoleLayout->addWidget(m_split);
    m_toast->raise();

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_pages);

    connect(m_sidebar, &SidebarView::selectRequested, m_actions, &ConsoleActionRunner::select);
    connect(m_sidebar, &SidebarView::ejectAllRequested, m_actions, [this] { m_actions->run({.kind = ConsoleActionKind::ejectAll}); });

    const auto schedule = [this] { m_coalescer->schedule(); };
    // The braced list compiles only while its signals share one member-pointer type, so a signal
    // with other parameters needs a connect of its own.
    for (auto signal : {&DiskMonitorService::volumesChanged, &DiskMonitorService::selectedVolumeIDChanged,
                        &DiskMonitorService::isBusyVolumeIDChanged, &DiskMonitorService::statusToastChanged,
                        &DiskMonitorService::statusToastKindChanged})
        connect(&monitor, signal, this, schedule);
    for (auto signal : {&AppSettings::languageChanged, &AppSettings::showInternalDrivesChanged,
                        &AppSettings::autoCleanGhostOnEjectChanged, &AppSettings::distributionTrackChanged})
        connect(&settings, signal, this, schedule);
    connect(&m_permissions, &PermissionService::hasFullDiskAccessChanged, this, schedule);

    // Built when the window is first shown (see MainWindow::setVisible), or on the first turn
    // of the event loop.
    m_coalescer->schedule();
}

MainWindowView::~MainWindowView() = default;

// The two pages of the detail column are made when first shown, and put into the column
// only once filled (see showInColumn): one made up front would load its fonts even when the
// other is shown from the start.
VolumeDetailView* MainWindowView::detail() const
{
    if (!m_detail) {
        m_detail = new VolumeDetailView(m_detailColumn);
        // Hidden explicitly because Qt shows a plain child together with its parent, and this one
        // is not yet a page of the stack.
        m_detail->hide();
        connect(m_detail, &VolumeDetailView::actionRequested, m_actions, &ConsoleActionRunner::run);
    }
    return m_detail;
}

EmptyStateView* MainWindowView::emptyState() const
{
    if (!m_empty) {
        m_empty = new EmptyStateView(m_detailColumn);
        m_empty->hide();
    }
    return m_empty;
}

void MainWindowView::showInColumn(QWidget* page)
{
    // The first page put into the column is shown and laid out at once: once filled, it is
    // laid out once, with its texts.
    if (m_detailColumn->indexOf(page) < 0)
        m_detailColumn->addWidget(page);
    // Matters from the second page on: QStackedWidget makes only the first widget added to it
    // current by itself.
    m_detailColumn->setCurrentWidget(page);
}

// The page given must not be the one already held, since that one is taken out and deleted.
void MainWindowView::setOnboardingPage(QWidget* page)
{
    m_makeOnboarding = nullptr; // a page given replaces one still to be made
    // Noted before the swap because removing the current widget makes the stack choose another.
    // With the pages [new, old, console] and old current, the removal leaves the console showing,
    // so the new page has to be selected again below.
    const bool current = m_pages->currentWidget() == m_onboarding;
    m_pages->insertWidget(0, page);
    m_pages->removeWidget(m_onboarding);
    // removeWidget() only takes the page out of the stack and does not delete it.
    m_onboarding->deleteLater();
    m_onboarding = page;
    if (current)
        m_pages->setCurrentWidget(page);
}

void MainWindowView::setOnboardingPageMaker(std::function<QWidget*()> make)
{
    m_makeOnboarding = std::move(make);
    // When onboarding is already the page, no later switch would ask for it, so it is made now.
    if (m_page == ConsolePage::onboarding)
        onboardingPage();
}

QWidget* MainWindowView::onboardingPage() const
{
    if (m_makeOnboarding) {
        auto* self = const_cast<MainWindowView*>(this);
        // The maker is taken out and the member cleared before the call, so a nested request gets
        // the page held so far and does not start a second build.
        const auto make = std::move(self->m_makeOnboarding);
        self->m_makeOnboarding = nullptr;
        self->setOnboardingPage(make());
    }
    return m_onboarding;
}

void MainWindowView::flush()
{
    m_coalescer->flush();
}

int MainWindowView::rebuildCount() const
{
    return m_coalescer->rebuildCount();
}

bool MainWindowView::showsEmptyState() const
{
    // Tests the member and not emptyState(), so that asking does not create the page.
    return m_empty && m_detailColumn->currentWidget() == m_empty;
}

void MainWindowView::rebuild()
{
    // Both are QPointers: a pass scheduled earlier can run after either object is gone.
    if (!m_monitor || !m_settings)
        return;
    const DiskMonitorService& monitor = *m_monitor;
    const AppSettings& settings = *m_settings;
    const AppLanguage language = settings.language();

    // The leading :: is needed because the member consolePage() hides the free function of that
    // name.
    const ConsolePage page = ::consolePage(settings.distributionTrack(), m_permissions.hasFullDiskAccess());
    // The second test covers the first pass: m_page starts as console while the stack still shows
    // the onboarding placeholder, its first widget. Comparing m_page alone would leave the
    // placeholder up.
    if (page != m_page || m_pages->currentWidget() != (page == ConsolePage::console ? m_console : m_onboarding)) {
        m_page = page;
        m_pages->setCurrentWidget(page == ConsolePage::console ? m_console : onboardingPage());
        // The console's minimum is the window's minimum while it shows.
        setMinimumSize(page == ConsolePage::console ? QSize(820, 540) : QSize(0, 0));
        // Emitted after m_page is set, because MainWindow::applyToolbar() reads currentPage() in
        // response.
        Q_EMIT pageChanged(page);
    }

    // From here on the console is updated even while the onboarding page shows.
    m_sidebar->setModel(sidebarModel({.externalVolumes = monitor.externalVolumes(),
                                      .networkVolumes = monitor.networkVolumes(),
                                      .internalVolumes = monitor.internalVolumes(),
                                      .selectedVolumeID = monitor.selectedVolumeID(),
                                      .showInternalDrives = settings.showInternalDrives(),
                                      .language = language}));

    if (const std::optional<DiskVolume> selected = monitor.selectedVolume()) {
        detail()->setModel(volumeDetailModel({.volume = *selected,
                                              .busyVolumeID = monitor.isBusyVolumeID(),
                                              .language = language,
                                              .autoCleanGhostOnEject = settings.autoCleanGhostOnEject(),
                                              .privileged = supportsPrivilegedDiskOperations,
                                              .isSafeExternalTarget = DiskUtilityService::shared().isSafeExternalTarget(*selected)}),
                           *selected);
        // detail() above has set m_detail, and the page is filled before it enters the column.
        showInColumn(m_detail);
    } else {
        emptyState()->setModel(emptyStateModel(language));
        showInColumn(m_empty);
    }

    m_toast->setModel(toastModel(monitor.statusToast(), monitor.statusToastKind()));
    // Comes after setModel(), since both the toast's visibility and its size hint may have
    // changed.
    placeToast();
}

// The toast is in no layout, so a new size has to move it by hand.
void MainWindowView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeToast();
}

void MainWindowView::placeToast()
{
    // Also false while a parent is hidden; rebuild() switches the page before it places the toast
    // for that reason.
    if (!m_toast->isVisible())
        return;
    const QSize available = m_console->size();
    QSize size = m_toast->sizeHint();
    // Keeps at least 20 free on each side. In a console of 900 by 600, a hint of 1000 by 40
    // becomes 860 wide at x = 20, and y = 600 - 18 - 40 + 4 = 546.
    size.setWidth(std::min(size.width(), available.width() - 40));
    m_toast->resize(size);
    // Floats 18 above the bottom edge, centred over both columns.
    m_toast->move((available.width() - size.width()) / 2, available.height() - 18 - size.height() + 4);
    m_toast->raise();
}
