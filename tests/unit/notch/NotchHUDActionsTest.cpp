/*
 * Presses a card's buttons by handing HUDAction values to the controller's action handler, and
 * checks which cards appear, which folders are opened and how often the application is activated.
 * The fixture puts fakes behind the platform interfaces and drives the controller from a scheduler
 * the test advances by hand. Control runs from showCard to the handler, which comes from the
 * shared controller, and the effects end up in shownContents and the recording workspace. A card
 * has to be shown before each action, because showCard also empties the list the assertions read.
 */
#include "ManualHUDScheduler.h"
#include "NotchTestVolumes.h"

#include "support/PlatformFixture.h"
#include "core/monitor/DiskMonitorService.h"
#include "menubar/notch/NotchActionPlan.h"
#include "menubar/notch/NotchHUDController.h"
#include "platform/fake/FakeMountTable.h"
#include "platform/fake/FakeMountedVolumeList.h"
#include "platform/fake/FakeVolumeEvents.h"
#include "platform/fake/RecordingPanelSurface.h"
#include "platform/fake/RecordingProcessRunner.h"
#include "platform/fake/RecordingWorkspace.h"

#include <QCoreApplication>
#include <QThread>

// The card's buttons reaching the controller, with a disk monitor over an empty fake
// platform behind it: nothing real is mounted, run or opened.
class NotchHUDActionsTest : public PlatformFixture {
protected:
    // The fakes go in before the controller is reset and used, so whatever it looks up from then
    // on is a fake.
    void SetUp() override
    {
        PlatformFixture::SetUp();
        workspace = std::make_shared<platform::RecordingWorkspace>();
        platform::PanelSurface::install(std::make_shared<platform::RecordingPanelSurface>());
        platform::Workspace::install(workspace);
        platform::MountedVolumeList::install(std::make_shared<platform::FakeMountedVolumeList>());
        platform::VolumeEvents::install(std::make_shared<platform::FakeVolumeEvents>());
        platform::MountTable::install(std::make_shared<platform::FakeMountTable>());
        platform::ProcessRunner::install(std::make_shared<platform::RecordingProcessRunner>());
        scheduler = std::make_shared<ManualHUDScheduler>();
        NotchHUDController::resetSharedForTesting(scheduler);
        // The connection belongs to the controller this reset leaves in place. Another reset ends
        // it, and shownContents then stops filling.
        QObject::connect(&hud(), &NotchHUDController::contentChanged, [this] {
            // A change to no content, as when a card closes, adds nothing, so an empty list means
            // that no card was shown.
            if (hud().content())
                shownContents.append(*hud().content());
        });
    }

    void TearDown() override
    {
        // The controller goes first: its handlers may still point at the monitor, and its signal
        // writes into this fixture.
        NotchHUDController::resetSharedForTesting();
        // Let operations the buttons started come back before their monitor goes.
        for (int i = 0; i < 20; ++i) {
            // Twenty rounds of up to 5 ms of events and a 1 ms pause give worker threads roughly
            // 120 ms to post their results.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        // The monitor is destroyed while the fakes are still installed, so nothing it does on its
        // way out reaches the real platform.
        monitor.reset();
        platform::PanelSurface::install(nullptr);
        platform::Workspace::install(nullptr);
        platform::MountedVolumeList::install(nullptr);
        platform::VolumeEvents::install(nullptr);
        platform::MountTable::install(nullptr);
        platform::ProcessRunner::install(nullptr);
        PlatformFixture::TearDown();
    }

    // Fetched anew each time, because a reset replaces the object and a stored reference would
    // dangle.
    NotchHUDController& hud() { return NotchHUDController::shared(); }

    // The fixture keeps ownership and the caller borrows the pointer. A second call would destroy
    // the monitor that an earlier card refers to.
    DiskMonitorService* startMonitor()
    {
        monitor = std::make_unique<DiskMonitorService>();
        return monitor.get();
    }

    // A volumes card on screen whose buttons answer to `cardMonitor`.
    void showCard(DiskMonitorService* cardMonitor)
    {
        hud().showVolumeMounted(notchVolume(QStringLiteral("STICK")), cardMonitor);
        // Runs what the show has queued, then forgets the volume card itself, so the first entry
        // in shownContents comes from the action under test.
        scheduler->runPending();
        shownContents.clear();
    }

    // Picks the progress cards out of everything shown, in the order they appeared.
    QList<NotchHUDContent::Progress> progressCards() const
    {
        QList<NotchHUDContent::Progress> cards;
        for (const auto& content : shownContents)
            if (const auto* progress = content.as<NotchHUDContent::Progress>())
                cards.append(*progress);
        return cards;
    }

    // The same object is installed as the platform workspace, which lets tests read what the
    // controller asked of it.
    std::shared_ptr<platform::RecordingWorkspace> workspace;
    std::shared_ptr<ManualHUDScheduler> scheduler;
    std::unique_ptr<DiskMonitorService> monitor;
    QList<NotchHUDContent> shownContents;
};

TEST_F(NotchHUDActionsTest, WithoutAMonitorTheButtonsDoNothing)
{
    showCard(nullptr);
    // Kept in a variable because the end of the test calls it again after its controller has been
    // replaced.
    const auto handler = hud().actionHandler();
    const DiskVolume stick = notchVolume(QStringLiteral("STICK"));
    for (const HUDAction& action : {HUDAction{HUDAction::OpenFinder{stick}}, HUDAction{HUDAction::EnableReadWrite{stick}},
                                    HUDAction{HUDAction::EjectAll{}}})
        handler(action);
    scheduler->runPending();

    EXPECT_TRUE(shownContents.isEmpty());
    EXPECT_TRUE(hud().isPresented()) << "the card stays until its timer or the close button";
    EXPECT_TRUE(workspace->openedFolders.isEmpty());
    EXPECT_EQ(workspace->activations, 0);

    // A handler that outlives its controller is harmless.
    NotchHUDController::resetSharedForTesting(scheduler);
    // There is no expectation here: the test passes if the call returns without touching the
    // destroyed controller.
    handler(HUDAction{HUDAction::EjectAll{}});
}

TEST_F(NotchHUDActionsTest, TheFinderButtonOpensTheMountPointAndClosesTheCard)
{
    showCard(startMonitor());
    DiskVolume mounted = notchVolume(QStringLiteral("STICK"));
    DiskVolume unmounted = mounted;
    // Without a mount point there is no folder to open, yet the button still closes the card.
    unmounted.mountPoint.reset();

    hud().actionHandler()(HUDAction{HUDAction::OpenFinder{unmounted}});
    EXPECT_TRUE(workspace->openedFolders.isEmpty());
    EXPECT_FALSE(hud().isPresented());

    // The first press closed the card, so it has to be shown again for the second.
    showCard(monitor.get());
    hud().actionHandler()(HUDAction{HUDAction::OpenFinder{mounted}});
    EXPECT_EQ(workspace->openedFolders, QStringList{*mounted.mountPoint});
    EXPECT_FALSE(hud().isPresented());
    EXPECT_TRUE(progressCards().isEmpty());
    EXPECT_EQ(workspace->activations, 0);
}

TEST_F(NotchHUDActionsTest, AButtonShowsItsProgressCardAndBringsTheAppForwardWhenItAsksForAPassword)
{
    const DiskVolume stick = notchVolume(QStringLiteral("STICK"));
    const HUDAction actions[] = {
        {HUDAction::EnableReadWrite{stick}},
        {HUDAction::RepairDirty{stick}},
        {HUDAction::ConfirmEjectAll{.clean = false}},
    };
    startMonitor();
    for (const HUDAction& action : actions) {
        // Expected texts come from the same plan function, so this checks that the controller
        // follows the plan and not how the plan is worded. Each action listed above must have a
        // progress card in its plan, since the next line dereferences it.
        const NotchActionPlan plan = notchActionPlan(action, AppLanguage::english, true);
        SCOPED_TRACE(plan.progress->eventLabel.toStdString());
        showCard(monitor.get());
        // The workspace is shared by all three rounds, so the count starts over for each.
        workspace->activations = 0;

        hud().actionHandler()(action);

        // The progress card comes first, whatever the monitor shows after it.
        ASSERT_FALSE(shownContents.isEmpty());
        const auto* progress = shownContents.first().as<NotchHUDContent::Progress>();
        ASSERT_NE(progress, nullptr);
        EXPECT_EQ(progress->eventLabel, plan.progress->eventLabel);
        EXPECT_EQ(progress->title, plan.progress->title);
        EXPECT_EQ(progress->subtitle, plan.progress->subtitle);
        EXPECT_EQ(workspace->activations, plan.activatesApplication ? 1 : 0);
        // Lets this action's remaining work finish here, so that its late cards do not turn up in
        // the next round.
        scheduler->runPending();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
}

TEST_F(NotchHUDActionsTest, WithTheNotchPromptOffAButtonStillRunsButShowsNoProgress)
{
    showCard(startMonitor());
    // The prompt is turned off with the card already up, so only the button press meets the new
    // setting.
    AppSettings::shared().setNotchMountPromptMode(NotchMountPromptMode::off);

    hud().actionHandler()(HUDAction{HUDAction::EnableReadWrite{notchVolume(QStringLiteral("STICK"))}});
    scheduler->runPending();

    EXPECT_TRUE(progressCards().isEmpty());
    // The one activation is the evidence that the action ran although no progress card was shown.
    EXPECT_EQ(workspace->activations, 1);
}
