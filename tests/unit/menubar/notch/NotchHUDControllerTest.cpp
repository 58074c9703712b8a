/*
 * Tests the life of a notch card: when it appears, which volumes it lists, how long it stays and
 * how the pointer holds it. Showing a card sets the content at once, while the panel is presented
 * on the next scheduler turn, so most steps are a show call, runPending() and then advance().
 * Closing hides the card first and clears content and panel after a 300 ms fade. The controller is
 * shared, so tests that run several cases reset it between them on the same manual clock.
 */
#include "support/ManualScheduler.h"
#include "NotchTestVolumes.h"

#include "support/PlatformFixture.h"
#include "menubar/notch/NotchHUDController.h"
#include "menubar/notch/NotchPanelWindow.h"
#include "platform/fake/RecordingPanelSurface.h"
#include "platform/fake/RecordingWorkspace.h"

#include <QGuiApplication>
#include <QScreen>

#include <functional>

using namespace std::chrono_literals;

namespace {

using Volumes = NotchHUDContent::VolumesMounted;

// Gives the listed volume names in card order. The result is empty both without content and with
// another kind of card, so comparing with a list of names also proves the kind.
QStringList names(const NotchHUDController& hud)
{
    QStringList result;
    if (hud.content())
        if (const auto* card = hud.content()->as<Volumes>())
            for (const DiskVolume& v : card->volumes)
                result.append(v.name);
    return result;
}

} // namespace

// The controller on a clock the test moves by hand, over a desktop that blends windows.
class NotchHUDControllerTest : public PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        surface = std::make_shared<platform::RecordingPanelSurface>();
        workspace = std::make_shared<platform::RecordingWorkspace>();
        // The fakes go in before the reset, so the new controller meets them from its first use.
        platform::PanelSurface::install(surface);
        platform::Workspace::install(workspace);
        scheduler = std::make_shared<ManualScheduler>();
        NotchHUDController::resetSharedForTesting(scheduler);
    }

    void TearDown() override
    {
        // Leaves no controller on this test's scheduler for the next test.
        NotchHUDController::resetSharedForTesting();
        PlatformFixture::TearDown();
    }

    NotchHUDController& hud() { return NotchHUDController::shared(); }

    // Shows, lets the deferred presentation run, and reports how long the card stays up:
    // the time of the first step at which it is no longer presented (nothing: still up after
    // ten minutes).
    std::optional<double> secondsShownAfter(const std::function<void()>& show)
    {
        // The clock does not move while the card is shown and presented, so the steps below count
        // from the announcement.
        show();
        scheduler->runPending();
        EXPECT_TRUE(hud().isPresented());
        // 6000 steps of 100 ms make the ten minutes. A card of 3.2 s is gone at step 32, and 32 /
        // 10.0 is the same double as the literal 3.2, so tests can compare for equality.
        for (int tenths = 1; tenths <= 6000; ++tenths) {
            scheduler->advance(100ms);
            if (!hud().isPresented())
                return tenths / 10.0;
        }
        return std::nullopt;
    }

    // Pins a delay to the millisecond from the current clock time: for 6.5 s it moves 6499 ms,
    // expects the card, then moves 1 ms and expects it gone. Use it right after the event that
    // starts the countdown, as time already spent is not subtracted.
    void expectClosesAfter(double seconds)
    {
        const auto ms = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
        scheduler->advance(ms - 1ms);
        EXPECT_TRUE(hud().isPresented()) << "closed before " << seconds << " s";
        scheduler->advance(1ms);
        EXPECT_FALSE(hud().isPresented()) << "still shown after " << seconds << " s";
    }

    std::shared_ptr<platform::RecordingPanelSurface> surface;
    std::shared_ptr<platform::RecordingWorkspace> workspace;
    std::shared_ptr<ManualScheduler> scheduler;
};

TEST_F(NotchHUDControllerTest, PresentationWaitsOneTurnAndHangsFromTheTopCentre)
{
    hud().showStatusBanner(QStringLiteral("Done"), QStringLiteral("STICK"), QString());

    // The content is in place at once; the panel comes on the next turn.
    ASSERT_TRUE(hud().content());
    EXPECT_FALSE(hud().isPresented());
    EXPECT_EQ(hud().panel(), nullptr);

    scheduler->runPending();
    ASSERT_TRUE(hud().isPresented());
    ASSERT_NE(hud().panel(), nullptr);
    EXPECT_TRUE(hud().panel()->isVisible());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The panel is 420 wide, so its left edge lies 210 left of the middle: a screen at x 0 and
    // 1440 wide gives 510. The top edge is that of the screen itself.
    EXPECT_EQ(hud().panel()->geometry(),
              QRect(screen.x() + screen.width() / 2 - 210, screen.y(), 420, 360));

    // The panel is made once and reused.
    NotchPanelWindow* first = hud().panel();
    // A different kind of card on purpose, to show that the panel does not depend on the content.
    hud().showProgress(QStringLiteral("Busy"), QStringLiteral("STICK"), QString());
    scheduler->runPending();
    EXPECT_EQ(hud().panel(), first);
}

TEST_F(NotchHUDControllerTest, EachCardClosesAfterItsOwnDelay)
{
    const DiskVolume stick = notchVolume(QStringLiteral("STICK"));
    const struct {
        const char* card;
        std::function<void(NotchHUDController&)> show;
        // No value means the card was still up after the ten minutes of secondsShownAfter().
        std::optional<double> seconds;
    } cases[] = {
        {"one volume", [&](auto& h) { h.showVolumeMounted(stick, nullptr); }, 5.0},
        {"success banner", [](auto& h) { h.showStatusBanner(std::nullopt, QStringLiteral("T"), QString()); }, 3.2},
        {"attention banner", [](auto& h) { h.showStatusBanner(std::nullopt, QStringLiteral("T"), QString(), false); }, 4.5},
        {"eject question", [&](auto& h) { h.showEjectConfirm({stick}, 3, nullptr); }, 12.0},
        {"progress", [](auto& h) { h.showProgress(QStringLiteral("L"), QStringLiteral("T"), QStringLiteral("S")); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        // Without a fresh controller a row would start with the card and the countdown of the row
        // before. The scheduler is kept, which does no harm as delays are relative to its current
        // time.
        NotchHUDController::resetSharedForTesting(scheduler);
        EXPECT_EQ(secondsShownAfter([&] { c.show(hud()); }), c.seconds);
    }
}

// Presented ends at once on dismiss(), whereas content and panel last through the fade. The steps
// of 299 ms and 1 ms place its end at exactly 300 ms.
TEST_F(NotchHUDControllerTest, ClosingOrdersThePanelOutAfterTheFade)
{
    hud().showVolumeMounted(notchVolume(QStringLiteral("STICK")), nullptr);
    scheduler->runPending();
    hud().dismiss();

    EXPECT_FALSE(hud().isPresented());
    scheduler->advance(299ms);
    EXPECT_TRUE(hud().content()) << "the card fades out with its content";
    EXPECT_TRUE(hud().panel()->isVisible());
    scheduler->advance(1ms);
    EXPECT_FALSE(hud().content());
    EXPECT_FALSE(hud().panel()->isVisible());
}

TEST_F(NotchHUDControllerTest, ACardArrivingDuringTheFadeKeepsThePanel)
{
    hud().showVolumeMounted(notchVolume(QStringLiteral("OLD")), nullptr);
    scheduler->runPending();
    hud().dismiss();
    // 200 ms into the fade, which leaves 100 ms before the panel would be ordered out.
    scheduler->advance(200ms);

    // The closing card is not merged with: the new one starts alone.
    hud().showVolumeMounted(notchVolume(QStringLiteral("NEW")), nullptr);
    EXPECT_EQ(names(hud()), QStringList{QStringLiteral("NEW")});
    // Moves to 400 ms after the dismissal, past the moment when the old fade would have ended. If
    // that fade were still in force, it would take the new card's content and panel with it.
    scheduler->advance(200ms);

    EXPECT_TRUE(hud().isPresented());
    EXPECT_TRUE(hud().panel()->isVisible());
    EXPECT_EQ(names(hud()), QStringList{QStringLiteral("NEW")});
}

TEST_F(NotchHUDControllerTest, ACardShownJustBeforeAnOverdueFadeStays)
{
    hud().showVolumeMounted(notchVolume(QStringLiteral("OLD")), nullptr);
    scheduler->runPending();
    // A busy event loop: an event handled at the moment the fade falls due announces a
    // volume before the fade itself gets to run.
    scheduler->schedule(300ms, [this] { hud().showVolumeMounted(notchVolume(QStringLiteral("NEW")), nullptr); });
    hud().dismiss();
    scheduler->advance(300ms);

    EXPECT_EQ(names(hud()), QStringList{QStringLiteral("NEW")});
    EXPECT_TRUE(hud().isPresented());
    EXPECT_TRUE(hud().panel()->isVisible());
    // The new card gets its whole five seconds, counted from its announcement.
    expectClosesAfter(5.0);
}

// A second volume is appended to the card on screen, and the countdown starts again with the
// longer delay for several volumes. Here the card closes 8.5 s after the first announcement: 2 s
// already passed plus 6.5 s.
TEST_F(NotchHUDControllerTest, VolumesJoinTheCardOnScreenInArrivalOrder)
{
    hud().showVolumeMounted(notchVolume(QStringLiteral("A")), nullptr);
    scheduler->runPending();
    scheduler->advance(2s);
    // Announced as auto-activated, unlike A, so the marks must name B alone.
    hud().showVolumeMounted(notchVolume(QStringLiteral("B")), nullptr, true);
    scheduler->runPending();

    EXPECT_EQ(names(hud()), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    const auto* card = hud().content()->as<Volumes>();
    EXPECT_EQ(card->autoActivatedIDs, QSet<QString>{notchVolume(QStringLiteral("B")).id()});
    // Counted from the second announcement.
    expectClosesAfter(6.5);
}

// A repeated volume updates its entry without moving it or adding a second one. A is announced
// first, then B, then A again, and the order stays A, B with the new mount state on A.
TEST_F(NotchHUDControllerTest, AVolumeAnnouncedAgainIsReplacedInPlace)
{
    hud().showVolumeMounted(notchVolume(QStringLiteral("A")), nullptr, true);
    scheduler->runPending();
    hud().showVolumeMounted(notchVolume(QStringLiteral("B")), nullptr);
    scheduler->runPending();
    // Auto-activation is false this time, which must not take away the mark A got from the first
    // call.
    hud().showVolumeMounted(notchVolume(QStringLiteral("A"), VolumeMountState::mountedReadWrite), nullptr, false,
                            QStringLiteral("Label"));
    scheduler->runPending();

    const auto* card = hud().content()->as<Volumes>();
    ASSERT_EQ(card->volumes.size(), 2);
    EXPECT_EQ(card->volumes[0].name, QStringLiteral("A"));
    EXPECT_EQ(card->volumes[0].mountState, VolumeMountState::mountedReadWrite);
    EXPECT_EQ(card->volumes[1].name, QStringLiteral("B"));
    // Ids already marked stay marked; the label is this call's.
    EXPECT_TRUE(card->autoActivatedIDs.contains(notchVolume(QStringLiteral("A")).id()));
    EXPECT_EQ(card->eventLabel, QStringLiteral("Label"));

    // A card of one volume announced again keeps the shorter delay.
    NotchHUDController::resetSharedForTesting(scheduler);
    hud().showVolumeMounted(notchVolume(QStringLiteral("A")), nullptr);
    scheduler->runPending();
    // The delay follows the number of volumes and not the number of announcements: two calls for
    // one volume still give 5.0 s, not 6.5 s.
    EXPECT_EQ(secondsShownAfter([&] { hud().showVolumeMounted(notchVolume(QStringLiteral("A")), nullptr); }), 5.0);
}

TEST_F(NotchHUDControllerTest, ReplacingStartsTheCardAfreshWithOnlyTheNewVolume)
{
    for (bool autoActivated : {true, false}) {
        SCOPED_TRACE(autoActivated);
        NotchHUDController::resetSharedForTesting(scheduler);
        // Two marked volumes come first, so that both the list and the marks have something to
        // lose.
        hud().showVolumeMounted(notchVolume(QStringLiteral("A")), nullptr, true);
        scheduler->runPending();
        hud().showVolumeMounted(notchVolume(QStringLiteral("B")), nullptr, true);
        scheduler->runPending();
        ASSERT_EQ(names(hud()).size(), 2);
        // The last argument asks for replacement. Without it, C would join A and B.
        hud().showVolumeMounted(notchVolume(QStringLiteral("C")), nullptr, autoActivated, std::nullopt, true);

        EXPECT_EQ(names(hud()), QStringList{QStringLiteral("C")});
        // The marks are rebuilt along with the list: C alone when it was auto-activated, otherwise
        // none, even though A and B were marked before.
        const QSet<QString> expected =
            autoActivated ? QSet<QString>{notchVolume(QStringLiteral("C")).id()} : QSet<QString>{};
        EXPECT_EQ(hud().content()->as<Volumes>()->autoActivatedIDs, expected);
    }
}

// Joining needs a volumes card on screen. Once another kind of card has taken its place, the
// earlier list and marks must not come back, not even after an eject question that carries the
// same volume.
TEST_F(NotchHUDControllerTest, AVolumeAfterAnotherKindOfCardStartsAlone)
{
    const DiskVolume earlier = notchVolume(QStringLiteral("EARLIER"));
    const struct {
        const char* card;
        std::function<void(NotchHUDController&)> show;
    } cases[] = {
        {"banner", [](auto& h) { h.showStatusBanner(std::nullopt, QStringLiteral("T"), QString()); }},
        {"progress", [](auto& h) { h.showProgress(QStringLiteral("L"), QStringLiteral("T"), QString()); }},
        {"eject question", [&](auto& h) { h.showEjectConfirm({earlier}, 1, nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        NotchHUDController::resetSharedForTesting(scheduler);
        // Marked as auto-activated so that a leftover mark would show up in the last assertion.
        hud().showVolumeMounted(earlier, nullptr, true);
        scheduler->runPending();
        c.show(hud());
        scheduler->runPending();
        hud().showVolumeMounted(notchVolume(QStringLiteral("NEW")), nullptr);

        EXPECT_EQ(names(hud()), QStringList{QStringLiteral("NEW")});
        EXPECT_TRUE(hud().content()->as<Volumes>()->autoActivatedIDs.isEmpty());
    }
}

// A missing label is filled in from the language and the outcome. An empty string counts as given
// and stays empty, so the two must not be treated alike.
TEST_F(NotchHUDControllerTest, BannerLabelsWhenNoneIsGiven)
{
    const struct {
        AppLanguage language;
        std::optional<QString> label;
        bool isSuccess;
        QString expected;
    } cases[] = {
        {AppLanguage::english, std::nullopt, true, QStringLiteral("Completed")},
        {AppLanguage::english, std::nullopt, false, QStringLiteral("Attention")},
        {AppLanguage::zhHant, std::nullopt, true, QStringLiteral("操作完成")},
        {AppLanguage::zhHant, std::nullopt, false, QStringLiteral("需要注意")},
        {AppLanguage::english, QString(), false, QString()},
        {AppLanguage::zhHant, QStringLiteral("Ejected"), true, QStringLiteral("Ejected")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        AppSettings::shared().setLanguage(c.language);
        hud().showStatusBanner(c.label, QStringLiteral("Title"), QStringLiteral("Sub"), c.isSuccess);
        // Read without running the scheduler, since the content is in place as soon as the call
        // returns.
        const auto* banner = hud().content()->as<NotchHUDContent::StatusBanner>();
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->eventLabel, c.expected);
        EXPECT_EQ(banner->isSuccess, c.isSuccess);
    }
}

// With the prompt off, the four kinds of card are refused before anything is stored or scheduled.
// The pending count of zero shows that no presentation or countdown is left to fire later.
TEST_F(NotchHUDControllerTest, NothingIsShownWhileTheNotchPromptIsOff)
{
    AppSettings::shared().setNotchMountPromptMode(NotchMountPromptMode::off);
    const DiskVolume stick = notchVolume(QStringLiteral("STICK"));

    hud().showVolumeMounted(stick, nullptr);
    hud().showProgress(QStringLiteral("L"), QStringLiteral("T"), QString());
    hud().showStatusBanner(std::nullopt, QStringLiteral("T"), QString());
    hud().showEjectConfirm({stick}, 2, nullptr);
    scheduler->runPending();

    EXPECT_FALSE(hud().content());
    EXPECT_FALSE(hud().isPresented());
    EXPECT_EQ(hud().panel(), nullptr);
    EXPECT_EQ(scheduler->pendingCount(), 0);
}

TEST_F(NotchHUDControllerTest, PointerOverTheCardHoldsItAndLeavingStartsTheExitDelay)
{
    const DiskVolume stick = notchVolume(QStringLiteral("STICK"));
    const struct {
        const char* card;
        std::function<void(NotchHUDController&)> show;
        // Counted from the moment the pointer leaves. No value is for a progress card, which has
        // no countdown to begin with.
        std::optional<double> afterLeaving;
    } cases[] = {
        {"volumes", [&](auto& h) { h.showVolumeMounted(stick, nullptr); }, 3.0},
        {"banner", [](auto& h) { h.showStatusBanner(std::nullopt, QStringLiteral("T"), QString(), false); }, 3.0},
        {"eject question", [&](auto& h) { h.showEjectConfirm({stick}, 4, nullptr); }, 8.0},
        {"progress", [](auto& h) { h.showProgress(QStringLiteral("L"), QStringLiteral("T"), QString()); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        NotchHUDController::resetSharedForTesting(scheduler);
        c.show(hud());
        scheduler->runPending();
        // One second of the countdown is used up first. Leaving starts a new delay and does not
        // resume the old one: a volumes card would have 4 s of its 5 s left but closes after 3 s.
        scheduler->advance(1s);

        hud().setHovering(true);
        EXPECT_FALSE(hud().hasPendingDismiss());
        // Far longer than any delay in the table, so a countdown that was merely extended would be
        // noticed.
        scheduler->advance(60s);
        ASSERT_TRUE(hud().isPresented()) << "closed under the pointer";

        hud().setHovering(false);
        if (c.afterLeaving) {
            expectClosesAfter(*c.afterLeaving);
        } else {
            scheduler->advance(600s);
            EXPECT_TRUE(hud().isPresented());
        }
    }
}

TEST_F(NotchHUDControllerTest, ACardShownUnderThePointerWaitsForItToLeave)
{
    // The pointer's state is recorded even with no card on screen, and the next card takes it into
    // account.
    hud().setHovering(true);
    hud().showStatusBanner(std::nullopt, QStringLiteral("T"), QString());
    scheduler->runPending();
    EXPECT_FALSE(hud().hasPendingDismiss());
    scheduler->advance(60s);
    EXPECT_TRUE(hud().isPresented());

    hud().setHovering(false);
    // The exit delay of 3.0 s applies here and not the 3.2 s of a success banner, whose own
    // countdown was not started.
    expectClosesAfter(3.0);
}

// With no card up there is nothing to close, so leaving must not queue an exit delay that could
// later hit an unrelated card.
TEST_F(NotchHUDControllerTest, LeavingAHiddenCardOnlyRecordsThePointer)
{
    hud().setHovering(true);
    hud().setHovering(false);
    EXPECT_FALSE(hud().isHovering());
    EXPECT_FALSE(hud().hasPendingDismiss());
    EXPECT_EQ(scheduler->pendingCount(), 0);
}

TEST_F(NotchHUDControllerTest, ACountdownEndingUnderThePointerLeavesTheCard)
{
    hud().showStatusBanner(std::nullopt, QStringLiteral("T"), QString());
    scheduler->runPending();
    hud().setHovering(true);
    // Entering stopped the banner's own countdown; this call starts another while the pointer is
    // still there. When it ends after 1 s it is used up without closing the card, so no dismissal
    // is pending afterwards.
    hud().scheduleDismiss(1.0);
    scheduler->advance(2s);
    EXPECT_TRUE(hud().isPresented());
    EXPECT_FALSE(hud().hasPendingDismiss());
}

// Requests below half a second, zero and negative ones included, are raised to 0.5 s: 0.1 waits
// 0.5, while 0.7 is kept as it is.
TEST_F(NotchHUDControllerTest, AutoDismissNeverComesSoonerThanHalfASecond)
{
    const struct {
        double asked;
        double waited;
    } cases[] = {{0.1, 0.5}, {0.0, 0.5}, {-2.0, 0.5}, {0.5, 0.5}, {0.7, 0.7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        NotchHUDController::resetSharedForTesting(scheduler);
        // A progress card has no countdown of its own, so the one measured is the one asked for.
        hud().showProgress(QStringLiteral("L"), QStringLiteral("T"), QString());
        scheduler->runPending();
        hud().scheduleDismiss(c.asked);
        expectClosesAfter(c.waited);
    }
}

TEST_F(NotchHUDControllerTest, ANewCountdownReplacesThePendingOne)
{
    hud().showStatusBanner(std::nullopt, QStringLiteral("T"), QString());
    scheduler->runPending();
    hud().scheduleDismiss(1.0);
    hud().scheduleDismiss(4.0);
    // The banner's own countdown and the 1 s one are both gone. Had either stayed, the card would
    // close before the 4 s checked next.
    EXPECT_EQ(scheduler->pendingCount(), 1);
    expectClosesAfter(4.0);
}

TEST_F(NotchHUDControllerTest, AProgressCardStopsTheCountdownOfTheCardItReplaces)
{
    hud().showStatusBanner(std::nullopt, QStringLiteral("T"), QString());
    scheduler->runPending();
    // 3 s into the banner's 3.2 s, so a countdown left running would close the progress card 0.2 s
    // later.
    scheduler->advance(3s);
    hud().showProgress(QStringLiteral("Working"), QStringLiteral("STICK"), QString());
    scheduler->runPending();

    scheduler->advance(600s);
    EXPECT_TRUE(hud().isPresented());
    EXPECT_TRUE(hud().content()->is<NotchHUDContent::Progress>());
}
