/*
 * Checks when work handed to FirstPicture::whenDrawn runs: after the first window has been
 * painted, in a later event loop turn once that has happened, or after about a second if no window
 * appears. Work whose context object is destroyed first is dropped. That state is shared by the
 * whole process, so the fixture resets it around each test, and callbacks run only while the test
 * turns the event loop.
 */
#include "ui/FirstPicture.h"

#include "support/PaintCounter.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Turns the event loop for `ms` without waiting for anything.
void turnEventLoopFor(int ms)
{
    // The condition is never met, so the time limit alone ends the wait. This suits checks that
    // something does not happen.
    waitUntil([] { return false; }, ms);
}

class FirstPictureTest : public ::testing::Test {
protected:
    void SetUp() override { FirstPicture::resetForTesting(); }
    void TearDown() override { FirstPicture::resetForTesting(); }
};

TEST_F(FirstPictureTest, WaitsForTheFirstWindowToBeDrawnThenRunsOnce)
{
    QObject context;
    int calls = 0;
    // Starts at -1 so that a callback which never ran differs from one that ran with zero paints.
    int paintsAtCall = -1;
    PaintCounter window;
    FirstPicture::whenDrawn(&context, [&] {
        ++calls;
        paintsAtCall = window.paints;
    });
    turnEventLoopFor(100);
    EXPECT_EQ(calls, 0) << "ran before any window was shown";

    window.resize(40, 40);
    window.show();
    waitUntil([&] { return calls > 0; }, 3000);
    EXPECT_EQ(calls, 1);
    EXPECT_GT(paintsAtCall, 0) << "ran before the window's first picture";

    // Exposed again (hidden and shown): nothing runs twice.
    window.hide();
    window.show();
    turnEventLoopFor(100);
    EXPECT_EQ(calls, 1);
}

TEST_F(FirstPictureTest, OnceDrawnLaterCallsRunInTheNextTurnUnlessTheirContextIsGone)
{
    PaintCounter window;
    window.resize(40, 40);
    window.show();
    QObject first;
    bool drawn = false;
    // Brings FirstPicture into the drawn state, which the two later requests depend on.
    FirstPicture::whenDrawn(&first, [&] { drawn = true; });
    waitUntil([&] { return drawn; }, 3000);
    ASSERT_TRUE(drawn);

    QObject context;
    bool ran = false;
    FirstPicture::whenDrawn(&context, [&] { ran = true; });
    EXPECT_FALSE(ran) << "ran inside the call rather than in the next turn";
    waitUntil([&] { return ran; }, 3000);
    EXPECT_TRUE(ran);

    bool ranForGone = false;
    auto gone = std::make_unique<QObject>();
    FirstPicture::whenDrawn(gone.get(), [&] { ranForGone = true; });
    // Destroyed after asking but before the loop turns, so the request is already pending when its
    // context goes.
    gone.reset();
    turnEventLoopFor(100);
    EXPECT_FALSE(ranForGone);
}

// A widget asking from its own first paint: that exposure is being handled already, so what
// waits runs right after it, not at the next exposure or a second later.
TEST_F(FirstPictureTest, AskedWhileTheFirstPictureIsDrawnRunsRightAfterIt)
{
    class AskingWidget final : public QWidget {
    public:
        std::function<void()> onFirstPaint;

    protected:
        void paintEvent(QPaintEvent*) override
        {
            if (onFirstPaint)
                std::exchange(onFirstPaint, nullptr)();
        }
    };
    AskingWidget window;
    bool ran = false;
    window.onFirstPaint = [&] { FirstPicture::whenDrawn(&window, [&] { ran = true; }); };
    window.resize(40, 40);
    window.show();
    QElapsedTimer waited;
    waited.start();
    waitUntil([&] { return ran; }, 3000);
    EXPECT_TRUE(ran);
    // Well below the one-second fallback, so a pass can't come from that timer.
    EXPECT_LT(waited.elapsed(), 500);
}

TEST_F(FirstPictureTest, WithoutAnyWindowWhatWaitsRunsAfterASecond)
{
    QObject context;
    bool ran = false;
    QElapsedTimer waited;
    waited.start();
    FirstPicture::whenDrawn(&context, [&] { ran = true; });
    waitUntil([&] { return ran; }, 3000);
    EXPECT_TRUE(ran);
    // Slightly under a second, because timers may fire a little early.
    EXPECT_GE(waited.elapsed(), 900);
}

TEST_F(FirstPictureTest, AContextGoneBeforeTheFirstPictureIsSkipped)
{
    bool ranForGone = false;
    bool ranForKept = false;
    QObject kept;
    {
        QObject gone;
        FirstPicture::whenDrawn(&gone, [&] { ranForGone = true; });
    }
    // Shows that waiting work did run; without it, ranForGone would also stay false if nothing had
    // run at all.
    FirstPicture::whenDrawn(&kept, [&] { ranForKept = true; });
    PaintCounter window;
    window.resize(40, 40);
    window.show();
    waitUntil([&] { return ranForKept; }, 3000);
    EXPECT_TRUE(ranForKept);
    EXPECT_FALSE(ranForGone);
}

} // namespace
