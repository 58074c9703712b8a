#include "ConsoleWindowFixture.h"

#include "support/AccessibilityWalk.h"
#include "support/FirstExposure.h"

#include "console/detail/DetailCards.h"
#include "console/detail/HeroCardView.h"
#include "console/detail/VolumeDetailView.h"
#include "console/shell/EmptyStateView.h"
#include "console/shell/SheetChain.h"
#include "console/sidebar/SidebarRowWidget.h"
#include "console/sidebar/SidebarView.h"
#include "ui/ElidedLabel.h"
#include "ui/Spinner.h"
#include "ui/SwitchButton.h"
#include "ui/TintedButton.h"

#include <QDialog>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

class ConsoleBehaviourTest : public ConsoleWindowFixture {};

// A screen reader finds a name on every control of every view of the console.
TEST_F(ConsoleBehaviourTest, EveryInteractiveObjectHasAName)
{
    openWindow();
    for (const bool demo : {false, true}) {
        if (demo) {
            showVolumes({consoleDrive(QStringLiteral("RO"), VolumeMountState::mountedReadOnly), consoleShare(QStringLiteral("team")),
                         consoleDrive(QStringLiteral("OFF"), VolumeMountState::unmounted)});
            DiskVolume held = monitor->volumes().first();
            monitor->updateVolume(held.id(), [](DiskVolume& v) {
                v.hasDirtyBit = true;
                v.blockingProcess = BlockingProcessInfo{.pid = 1, .appName = QStringLiteral("x"), .openFilePath = QStringLiteral("/y")};
            });
            settleWindow();
        }
        for (int selected = 0; selected < std::max<qsizetype>(1, monitor->volumes().size()); ++selected) {
            if (!monitor->volumes().isEmpty())
                monitor->setSelectedVolumeID(monitor->volumes()[selected].id());
            settleWindow();
            QStringList unnamed;
            int interactive = 0;
            collectUnnamed(QAccessible::queryAccessibleInterface(window.get()), unnamed, interactive);
            EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QLatin1Char(',')).toStdString();
            EXPECT_GT(interactive, demo ? 5 : 0);
        }
    }
}

// Tab reaches every visible control; Space and Enter press the focused one.
TEST_F(ConsoleBehaviourTest, KeyboardReachesAndActivatesEveryControl)
{
    openWindow();
    showVolumes({consoleDrive(QStringLiteral("RO"), VolumeMountState::mountedReadOnly), consoleShare(QStringLiteral("team"))});
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    settleWindow();

    QList<QWidget*> expected;
    for (QWidget* widget : window->findChildren<QWidget*>())
        if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus
            && qobject_cast<QAbstractButton*>(widget))
            expected.append(widget);
    ASSERT_GE(expected.size(), 6);

    window->view()->sidebar()->row(monitor->volumes().first().id())->setFocus();
    QSet<QWidget*> reached;
    for (int i = 0; i < 60; ++i) {
        reached.insert(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (QWidget* widget : expected)
        EXPECT_TRUE(reached.contains(widget)) << widget->metaObject()->className() << " " << widget->accessibleName().toStdString()
                                              << qobject_cast<QAbstractButton*>(widget)->text().toStdString();

    QSignalSpy actions(window->view()->detail(), &VolumeDetailView::actionRequested);
    TintedButton* open = window->view()->detail()->hero()->button(ConsoleActionKind::openInFinder);
    open->setFocus();
    QTest::keyClick(open, Qt::Key_Space);
    QTest::keyClick(open, Qt::Key_Return);
    QTRY_COMPARE(actions.size(), 2);
    EXPECT_EQ(actions[0][0].value<ConsoleAction>().kind, ConsoleActionKind::openInFinder);

    // Enter on a sidebar row selects its volume.
    const QString shareID = monitor->volumes()[1].id();
    SidebarRowWidget* row = window->view()->sidebar()->row(shareID);
    row->setFocus();
    QTest::keyClick(row, Qt::Key_Enter);
    EXPECT_EQ(monitor->selectedVolumeID(), shareID);
}

// Changes in one turn of the event loop give one rebuild, and a rebuild keeps the focused
// control and its widget.
TEST_F(ConsoleBehaviourTest, RebuildsAreCoalescedAndInPlace)
{
    openWindow();
    showVolumes({consoleDrive(QStringLiteral("A")), consoleDrive(QStringLiteral("B")), consoleDrive(QStringLiteral("C"))});
    const QString first = monitor->volumes()[0].id();
    SidebarRowWidget* row = window->view()->sidebar()->row(first);
    TintedButton* eject = window->view()->detail()->hero()->button(ConsoleActionKind::eject);
    eject->setFocus();
    const int before = window->view()->rebuildCount();

    monitor->setIsBusyVolumeID(first);
    monitor->setStatusToast(QStringLiteral("Working"));
    monitor->updateVolume(monitor->volumes()[1].id(), [](DiskVolume& v) { v.name = QStringLiteral("B2"); });
    settleWindow();
    EXPECT_EQ(window->view()->rebuildCount(), before + 1);
    EXPECT_EQ(window->view()->sidebar()->row(first), row);
    EXPECT_EQ(window->view()->detail()->hero()->button(ConsoleActionKind::eject), eject);
    EXPECT_FALSE(eject->isEnabled()); // busy
    EXPECT_TRUE(window->view()->detail()->hero()->spinner()->isVisible());

    monitor->setIsBusyVolumeID(std::nullopt);
    settleWindow();
    EXPECT_TRUE(eject->isEnabled());
    EXPECT_FALSE(window->view()->detail()->hero()->spinner()->isSpinning());
}

// The eject click passes the flag its label names; the Spotlight switch asks the monitor and
// moves only when the monitor publishes the flipped record.
TEST_F(ConsoleBehaviourTest, ClicksForwardWhatTheModelSays)
{
    AppSettings::shared().setAutoCleanGhostOnEject(false);
    DiskVolume rw = consoleDrive(QStringLiteral("RW"));
    rw.ghostFilesCount = 4;
    openWindow();
    showVolumes({rw});
    QSignalSpy actions(window->view()->detail(), &VolumeDetailView::actionRequested);
    TintedButton* eject = window->view()->detail()->hero()->button(ConsoleActionKind::eject);
    EXPECT_EQ(eject->text(), QStringLiteral("Clean & Eject"));
    QTest::mouseClick(eject, Qt::LeftButton);
    ASSERT_EQ(actions.size(), 1);
    EXPECT_TRUE(actions[0][0].value<ConsoleAction>().cleanGhostFirst);

    SwitchButton* toggle = window->view()->detail()->automationCard()->toggle();
    const bool shown = toggle->isChecked();
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[1][0].value<ConsoleAction>().kind, ConsoleActionKind::toggleSpotlight);
    settleWindow();
    EXPECT_EQ(toggle->isChecked(), monitor->selectedVolume()->isSpotlightDisabled);
    EXPECT_NE(toggle->isChecked(), shown); // the demo drive's marker flipped in the monitor
}

// Onboarding on the direct track until access is granted; the placeholder can be replaced.
TEST_F(ConsoleBehaviourTest, PageSwitchFollowsTrackAndAccess)
{
    openWindow();
    // Linux has no such permission: the console shows at once.
    EXPECT_EQ(window->view()->currentPage(), PermissionService::shared().hasFullDiskAccess() ? ConsolePage::console
                                                                                            : ConsolePage::onboarding);
    auto* page = new QWidget;
    window->view()->setOnboardingPage(page);
    EXPECT_EQ(window->view()->onboardingPage(), page);
    EXPECT_EQ(consolePage(DistributionTrack::direct, false), ConsolePage::onboarding);
    AppSettings::shared().setDistributionTrack(DistributionTrack::appStore);
    settleWindow();
    EXPECT_EQ(window->view()->currentPage(), ConsolePage::console);
    EXPECT_GE(window->minimumWidth(), 820);
}

namespace {

class Owner : public QObject {
    Q_OBJECT
public:
    bool showing = false;
    QString item;
    void set(bool value, QString id = {})
    {
        showing = value;
        item = id;
        Q_EMIT changed();
    }
Q_SIGNALS:
    void changed();
};

} // namespace

// The sheet chain: two-way binding, one at a time with the others waiting, a new item
// replaces the open sheet, and the gear raises the real settings flag.
TEST_F(ConsoleBehaviourTest, SheetChainPresentsOneSheetAtATime)
{
    openWindow();
    SheetChain& chain = window->sheets();
    Owner a, b;
    int built = 0;
    const auto entry = [&](const QString& name, Owner& owner) {
        return SheetChain::Entry{.name = name,
                                 .isShowing = [&owner] { return owner.showing; },
                                 .reset = [&owner] { owner.set(false); },
                                 .factory = [&built, name](QWidget* parent) {
                                     ++built;
                                     auto* dialog = new QDialog(parent);
                                     dialog->setAccessibleName(name);
                                     return dialog;
                                 },
                                 .identity = [&owner] { return owner.item; }};
    };
    chain.add(entry(QStringLiteral("a"), a), &a, &Owner::changed);
    chain.add(entry(QStringLiteral("b"), b), &b, &Owner::changed);
    chain.add({.name = QStringLiteral("settings"),
               .isShowing = [] { return AppSettings::shared().isShowingSettings(); },
               .reset = [] { AppSettings::shared().setIsShowingSettings(false); },
               .factory = [](QWidget* parent) { return new QDialog(parent); }},
              &AppSettings::shared(), &AppSettings::isShowingSettingsChanged);
    settle();
    EXPECT_TRUE(chain.currentName().isEmpty());

    a.set(true, QStringLiteral("vol-1"));
    b.set(true);
    settle();
    EXPECT_EQ(chain.currentName(), QStringLiteral("a"));
    EXPECT_EQ(chain.waiting(), QStringList{QStringLiteral("b")});
    EXPECT_TRUE(chain.currentDialog()->isVisible());
    EXPECT_EQ(chain.currentDialog()->windowModality(), Qt::WindowModal);

    // Another volume in the member replaces the open sheet.
    a.set(true, QStringLiteral("vol-2"));
    settle();
    EXPECT_EQ(chain.currentName(), QStringLiteral("a"));
    EXPECT_EQ(built, 2);

    // The user closes it: the member is reset, the waiting sheet appears.
    QTest::keyClick(chain.currentDialog(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(a.showing);
    EXPECT_EQ(chain.currentName(), QStringLiteral("b"));

    // The owner resets its member: the sheet closes.
    b.set(false);
    settle();
    EXPECT_TRUE(chain.currentName().isEmpty());

    // The gear opens the settings sheet; dismissing leaves the flag false, so it opens again.
    QTest::mouseClick(window->settingsButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(chain.currentName(), QStringLiteral("settings"));
    chain.currentDialog()->reject();
    settle();
    EXPECT_FALSE(AppSettings::shared().isShowingSettings());
    QTest::mouseClick(window->settingsButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(chain.currentName(), QStringLiteral("settings"));
}

#include "ConsoleBehaviourTest.moc"

// The empty state is made only when it is first shown: a window that opens on a selected
// volume has none, and it appears, shown and filled, once the last volume goes.
TEST_F(ConsoleBehaviourTest, EmptyStateIsMadeWhenTheLastVolumeGoes)
{
    startMonitor();
    monitor->setIsDemoModeEnabled(true);
    settle();
    openWindow();
    ASSERT_FALSE(window->view()->showsEmptyState());
    EXPECT_TRUE(window->findChildren<EmptyStateView*>().isEmpty());
    EXPECT_TRUE(window->view()->detail()->isVisible());

    monitor->setIsDemoModeEnabled(false);
    settleWindow();
    ASSERT_TRUE(window->view()->showsEmptyState());
    EXPECT_TRUE(window->view()->emptyState()->isVisible());
    EXPECT_FALSE(window->view()->detail()->isVisible());
    const QList<ElidedLabel*> texts = window->view()->emptyState()->findChildren<ElidedLabel*>();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const ElidedLabel* t) { return !t->text().isEmpty(); }));
}

// The window goes on screen before its pages are filled, so that the window manager's answer
// comes while they are built. The first picture, drawn when that answer is handled, already
// shows them, laid out as they stay: the sidebar's drives and the selected one's page.
TEST_F(ConsoleBehaviourTest, TheFirstPictureShowsTheFilledPages)
{
    startMonitor();
    monitor->setIsDemoModeEnabled(true);
    settle();
    ASSERT_GE(monitor->externalVolumes().size(), 3);
    window = std::make_unique<MainWindow>(*monitor, AppSettings::shared());
    FirstExposure first(*window);

    window->show();
    EXPECT_EQ(window->view()->rebuildCount(), 1) << "filled before show() returns";
    ASSERT_TRUE(waitUntil([&] { return first.picture.has_value(); }));
    settleWindow();
    const QImage settled = first.now();
    ASSERT_FALSE(first.picture->isNull());
    EXPECT_EQ(first.picture->size(), settled.size());
    EXPECT_TRUE(*first.picture == settled) << "the first picture differs from the settled one";
    EXPECT_TRUE(window->view()->detail()->isVisible());
    for (const DiskVolume& volume : monitor->externalVolumes())
        EXPECT_TRUE(window->view()->sidebar()->row(volume.id())->isVisible()) << volume.name.toStdString();
}
