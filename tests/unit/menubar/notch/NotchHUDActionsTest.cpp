/*
 * Drives the button handler of the shared notch controller and records what comes out: cards
 * shown, folders opened, activations and monitor calls. A test puts a volumes card on screen,
 * passes an action to the handler, then compares the recordings with the plan computed for that
 * action. Fakes must be installed before the controller is reset, and the controller is reset
 * again before the monitor goes away. Time moves through a manual scheduler, so deferred
 * presentation happens when a test asks for it.
 */
#include "support/ManualScheduler.h"
#include "NotchTestVolumes.h"

#include "support/PlatformFixture.h"
#include "monitor/DiskMonitorService.h"
#include "menubar/notch/NotchActionPlan.h"
#include "menubar/notch/NotchHUDController.h"
#include "platform/fake/FakeMountTable.h"
#include "platform/fake/FakeMountedVolumeList.h"
#include "platform/fake/FakeVolumeEvents.h"
#include "platform/fake/RecordingPanelSurface.h"
#include "platform/fake/RecordingProcessRunner.h"
#include "platform/fake/RecordingWorkspace.h"

#include <QCoreApplication>

// The card's buttons reaching the controller, with a disk monitor over an empty fake
// platform behind it and a recorder in place of its operations: nothing real is mounted,
// run or opened.
class NotchHUDActionsTest : public PlatformFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first, and the fakes below are then installed over whatever it put
        // in place.
        PlatformFixture::SetUp();
        workspace = std::make_shared<platform::RecordingWorkspace>();
        platform::PanelSurface::install(std::make_shared<platform::RecordingPanelSurface>());
        platform::Workspace::install(workspace);
        platform::MountedVolumeList::install(std::make_shared<platform::FakeMountedVolumeList>());
        platform::VolumeEvents::install(std::make_shared<platform::FakeVolumeEvents>());
        platform::MountTable::install(std::make_shared<platform::FakeMountTable>());
        platform::ProcessRunner::install(std::make_shared<platform::RecordingProcessRunner>());
        scheduler = std::make_shared<ManualScheduler>();
        // Starts the test with a new controller on the manual clock. The lambda replaces the real
        // operations, so a button ends in an entry in `calls` and not in a mount or an eject.
        NotchHUDController::resetSharedForTesting(
            scheduler, [this](QPointer<DiskMonitorService> target, const NotchActionPlan::Call& call) {
                // The call must be aimed at the monitor the card was shown with.
                EXPECT_EQ(target, monitor.get());
                calls.append(call);
            });
        // Copies each content as it changes, because a later card replaces it in the controller.
        // The connection belongs to the controller made just above, so one created by a later
        // reset is not recorded.
        QObject::connect(&hud(), &NotchHUDController::contentChanged, [this] {
            if (hud().content())
                shownContents.append(*hud().content());
        });
    }

    void TearDown() override
    {
        // The controller goes first because its recorder captures this fixture and reads
        // `monitor`. The monitor then goes while the fake platform is still installed.
        NotchHUDController::resetSharedForTesting();
        monitor.reset();
        PlatformFixture::TearDown();
    }

    NotchHUDController& hud() { return NotchHUDController::shared(); }

    DiskMonitorService* startMonitor()
    {
        monitor = std::make_unique<DiskMonitorService>();
        // A resolver is handed over instead of the controller itself, which a reset can replace
        // during the monitor's life.
        monitor->setAnnouncer(NotchHUDController::announcerResolver());
        return monitor.get();
    }

    // A volumes card on screen whose buttons answer to `cardMonitor`.
    void showCard(DiskMonitorService* cardMonitor)
    {
        // The monitor may be null, which gives a card whose buttons have nothing to act on.
        hud().showVolumeMounted(notchVolume(QStringLiteral("STICK")), cardMonitor);
        scheduler->runPending();
        // Drops the volumes card just recorded, so that what is found later was caused by the
        // button under test.
        shownContents.clear();
    }

    // Picks the progress cards out of the recorded contents, in the order shown. Other kinds of
    // card are skipped.
    QList<NotchHUDContent::Progress> progressCards() const
    {
        QList<NotchHUDContent::Progress> cards;
        for (const auto& content : shownContents)
            if (const auto* progress = content.as<NotchHUDContent::Progress>())
                cards.append(*progress);
        return cards;
    }

    std::shared_ptr<platform::RecordingWorkspace> workspace;
    std::shared_ptr<ManualScheduler> scheduler;
    // Null until startMonitor() is called.
    std::unique_ptr<DiskMonitorService> monitor;
    QList<NotchHUDContent> shownContents;
    QList<NotchActionPlan::Call> calls;
};

TEST_F(NotchHUDActionsTest, WithoutAMonitorTheButtonsDoNothing)
{
    showCard(nullptr);
    const auto handler = hud().actionHandler();
    const DiskVolume stick = notchVolume(QStringLiteral("STICK"));
    // One action of each sort: opening a folder, enabling with activation, and ejecting. With a
    // monitor, each would leave a trace in one of the recorders.
    for (const HUDAction& action : {HUDAction{HUDAction::OpenFinder{stick}}, HUDAction{HUDAction::EnableReadWrite{stick}},
                                    HUDAction{HUDAction::EjectAll{}}})
        handler(action);
    scheduler->runPending();

    EXPECT_TRUE(shownContents.isEmpty());
    EXPECT_TRUE(hud().isPresented()) << "the card stays until its timer or the close button";
    EXPECT_TRUE(workspace->openedFolders.isEmpty());
    EXPECT_EQ(workspace->activations, 0);
    EXPECT_TRUE(calls.isEmpty());

    // A handler that outlives its controller is harmless.
    NotchHUDController::resetSharedForTesting(scheduler);
    handler(HUDAction{HUDAction::EjectAll{}});
}

// Opening a folder goes to the workspace and closes the card at once, without a progress card or
// activation.
TEST_F(NotchHUDActionsTest, TheFinderButtonOpensTheMountPointAndClosesTheCard)
{
    showCard(startMonitor());
    DiskVolume mounted = notchVolume(QStringLiteral("STICK"));
    DiskVolume unmounted = mounted;
    // A missing mount point opens nothing, yet the card still closes as it does after a successful
    // opening.
    unmounted.mountPoint.reset();

    hud().actionHandler()(HUDAction{HUDAction::OpenFinder{unmounted}});
    EXPECT_TRUE(workspace->openedFolders.isEmpty());
    EXPECT_FALSE(hud().isPresented());

    // The first press closed the card, so a new one is needed before the second.
    showCard(monitor.get());
    hud().actionHandler()(HUDAction{HUDAction::OpenFinder{mounted}});
    EXPECT_EQ(workspace->openedFolders, QStringList{*mounted.mountPoint});
    EXPECT_FALSE(hud().isPresented());
    EXPECT_TRUE(progressCards().isEmpty());
    EXPECT_EQ(workspace->activations, 0);
    EXPECT_TRUE(calls.isEmpty()) << "opening a folder is no monitor operation";
}

TEST_F(NotchHUDActionsTest, AButtonShowsItsProgressCardThenStartsItsOperation)
{
    const DiskVolume stick = notchVolume(QStringLiteral("STICK"));
    const DiskVolume other = notchVolume(QStringLiteral("OTHER"));
    // OpenFinder is left out: its plan has no progress texts, and the loop reads them without a
    // check.
    const HUDAction actions[] = {
        {HUDAction::EnableReadWrite{stick}},        {HUDAction::EnableAllReadWrite{{stick, other}}},
        {HUDAction::RepairDirty{stick}},            {HUDAction::CleanEject{stick}},
        {HUDAction::ConfirmEjectAll{.clean = true}}, {HUDAction::EjectAll{}},
    };
    startMonitor();
    // Chinese and cleaning off, matching the arguments given to notchActionPlan() below. If the
    // controller did not read these settings, the texts would differ.
    AppSettings::shared().setLanguage(AppLanguage::zhHant);
    AppSettings::shared().setAutoCleanGhostOnEject(false);
    for (const HUDAction& action : actions) {
        const NotchActionPlan plan = notchActionPlan(action, AppLanguage::zhHant, false);
        SCOPED_TRACE(plan.progress->eventLabel.toStdString());
        showCard(monitor.get());
        // The recorders are cleared on each round, so the counts below belong to one button.
        workspace->activations = 0;
        calls.clear();

        hud().actionHandler()(action);

        // The scheduler has not run since the press, so the card, the activation and the call must
        // all have come about within the handler.
        ASSERT_EQ(progressCards().size(), 1);
        const auto progress = progressCards().first();
        EXPECT_EQ(progress.eventLabel, plan.progress->eventLabel);
        EXPECT_EQ(progress.title, plan.progress->title);
        EXPECT_EQ(progress.subtitle, plan.progress->subtitle);
        EXPECT_EQ(workspace->activations, plan.activatesApplication ? 1 : 0);
        EXPECT_EQ(calls, QList<NotchActionPlan::Call>{plan.call});

        // The progress card has no countdown.
        scheduler->advance(std::chrono::minutes(10));
        EXPECT_TRUE(hud().isPresented());
    }
}

TEST_F(NotchHUDActionsTest, WithTheNotchPromptOffAButtonStillRunsButShowsNoProgress)
{
    showCard(startMonitor());
    // Switched off after the card is up, since showing one with the prompt off would be refused.
    AppSettings::shared().setNotchMountPromptMode(NotchMountPromptMode::off);

    const DiskVolume stick = notchVolume(QStringLiteral("STICK"));
    hud().actionHandler()(HUDAction{HUDAction::EnableReadWrite{stick}});
    hud().actionHandler()(HUDAction{HUDAction::EjectAll{}});
    scheduler->runPending();

    EXPECT_TRUE(progressCards().isEmpty());
    // One activation for two presses: enabling asks for it, ejecting everything does not.
    EXPECT_EQ(workspace->activations, 1);
    EXPECT_EQ(calls, (QList<NotchActionPlan::Call>{NotchActionPlan::ToggleReadWrite{{stick}},
                                                   NotchActionPlan::EjectAll{std::nullopt}}));
}
