#include "ui/FirstPicture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class PaintCounter final : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// Turns the event loop until done() or `limit` has passed; the time it took.
qint64 turnEventLoopUntil(const std::function<bool()>& done, qint64 limit = 3000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < limit)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return waited.elapsed();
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
    int paintsAtCall = -1;
    PaintCounter window;
    FirstPicture::whenDrawn(&context, [&] {
        ++calls;
        paintsAtCall = window.paints;
    });
    turnEventLoopUntil([] { return false; }, 100);
    EXPECT_EQ(calls, 0) << "ran before any window was shown";

    window.resize(40, 40);
    window.show();
    turnEventLoopUntil([&] { return calls > 0; });
    EXPECT_EQ(calls, 1);
    EXPECT_GT(paintsAtCall, 0) << "ran before the window's first picture";

    // Exposed again (hidden and shown): nothing runs twice.
    window.hide();
    window.show();
    turnEventLoopUntil([] { return false; }, 100);
    EXPECT_EQ(calls, 1);
}

TEST_F(FirstPictureTest, OnceDrawnLaterCallsRunInTheNextTurnUnlessTheirContextIsGone)
{
    PaintCounter window;
    window.resize(40, 40);
    window.show();
    QObject first;
    bool drawn = false;
    FirstPicture::whenDrawn(&first, [&] { drawn = true; });
    turnEventLoopUntil([&] { return drawn; });
    ASSERT_TRUE(drawn);

    QObject context;
    bool ran = false;
    FirstPicture::whenDrawn(&context, [&] { ran = true; });
    EXPECT_FALSE(ran) << "ran inside the call rather than in the next turn";
    turnEventLoopUntil([&] { return ran; });
    EXPECT_TRUE(ran);

    bool ranForGone = false;
    auto gone = std::make_unique<QObject>();
    FirstPicture::whenDrawn(gone.get(), [&] { ranForGone = true; });
    gone.reset();
    turnEventLoopUntil([] { return false; }, 100);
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
    const qint64 took = turnEventLoopUntil([&] { return ran; });
    EXPECT_TRUE(ran);
    EXPECT_LT(took, 500);
}

TEST_F(FirstPictureTest, WithoutAnyWindowWhatWaitsRunsAfterASecond)
{
    QObject context;
    bool ran = false;
    QElapsedTimer waited;
    waited.start();
    FirstPicture::whenDrawn(&context, [&] { ran = true; });
    turnEventLoopUntil([&] { return ran; });
    EXPECT_TRUE(ran);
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
    FirstPicture::whenDrawn(&kept, [&] { ranForKept = true; });
    PaintCounter window;
    window.resize(40, 40);
    window.show();
    turnEventLoopUntil([&] { return ranForKept; });
    EXPECT_TRUE(ranForKept);
    EXPECT_FALSE(ranForGone);
}

} // namespace
