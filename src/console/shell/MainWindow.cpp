#include "console/shell/MainWindow.h"

#include "console/model/ShellModel.h"
#include "console/shell/ConsoleActionRunner.h"
#include "console/shell/MainWindowView.h"
#include "console/shell/SheetChain.h"
#include "console/sheets/ConsoleSheets.h"
#include "core/settings/AppSettings.h"
#include "ui/TintedButton.h"

#include <QCoreApplication>
#include <QEvent>
#include <QToolBar>
#include <QWidget>

MainWindow::MainWindow(DiskMonitorService& monitor, AppSettings& settings, QWidget* parent)
    : QMainWindow(parent)
    , m_settings(settings)
    , m_view(new MainWindowView(monitor, settings, this))
    , m_toolbar(new QToolBar(this))
    , m_settingsButton(new TintedButton(m_toolbar))
    , m_sheets(new SheetChain(this))
{
    setWindowTitle(QStringLiteral("Brindleaf"));
    setObjectName(QStringLiteral("main-console"));
    setCentralWidget(m_view);
    resize(1000, 660);

    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    // The window's context menu offers this action; disabled, it leaves showing and hiding the
    // toolbar to applyToolbar().
    m_toolbar->toggleViewAction()->setEnabled(false);
    m_toolbar->setAccessibleName(QStringLiteral("Brindleaf"));
    // The expanding spacer pushes the settings button to the right end.
    auto* spacer = new QWidget(m_toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolbar->addWidget(spacer);
    m_settingsButton->setLook({.style = ButtonLook::Style::borderless, .tint = UiTint::secondary, .fontSize = 13,
                               .insetH = 6, .insetV = 4, .symbolSize = 18});
    m_toolbar->addWidget(m_settingsButton);
    addToolBar(Qt::TopToolBarArea, m_toolbar);
    // The click only raises the flag in the settings, through the same runner the view uses; no
    // dialog is opened here.
    connect(m_settingsButton, &QAbstractButton::clicked, this,
            [this] { m_view->actions().run({.kind = ConsoleActionKind::openSettings}); });

    addOnboardingPage(*m_view, settings);
    addConsoleSheets(*m_sheets, monitor, settings);

    connect(m_view, &MainWindowView::pageChanged, this, &MainWindow::applyToolbar);
    connect(&settings, &AppSettings::languageChanged, this, &MainWindow::applyToolbar);
    // The view did its first rebuild in its own constructor, before the connection above existed,
    // so that pageChanged was missed and the toolbar is set by hand.
    applyToolbar();
}

MainWindow::~MainWindow() = default;

void MainWindow::applyToolbar()
{
    const ToolbarModel model = toolbarModel(m_settings.language());
    m_settingsButton->setSymbol(model.settingsSymbol);
    m_settingsButton->setToolTip(model.settingsHelp);
    m_settingsButton->setAccessibleName(model.settingsHelp);
    // The settings button belongs to the console, not to the onboarding page.
    m_toolbar->setVisible(m_view->currentPage() == ConsolePage::console);
    // The view's own 820 × 540 plus the toolbar's height: a toolbar 40 high gives 820 × 580.
    setMinimumSize(m_view->currentPage() == ConsolePage::console ? QSize(820, 540 + m_toolbar->sizeHint().height()) : QSize(0, 0));
}

void MainWindow::setVisible(bool visible)
{
    QMainWindow::setVisible(visible);
    if (!visible)
        return;
    // The window manager's answer to the window's showing, which its picture waits for, comes
    // while the pages are built: at a start, the first scan's rows and the detail page. That
    // picture is drawn when the answer is handled, after this returns, with the layouts below
    // already done.
    m_view->flush();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void MainWindow::showAndRaise()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}
