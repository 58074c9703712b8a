/*
 * Checks the disk monitor's status toast: which kind a message gets from its words, when the text
 * appears and when it goes. A toast is queued by showToast, set on the next turn of the event loop
 * and cleared by a timer on the fixture's manual clock. The tests therefore turn the loop first
 * and advance the clock afterwards, and no real time passes.
 */
#include "MonitorFixture.h"

namespace {

using namespace std::chrono_literals;

class MonitorToastTest : public MonitorFixture {
protected:
    void SetUp() override
    {
        MonitorFixture::SetUp();
        startMonitor();
    }
    // Queues a toast and turns the loop once, so the text is set and its timer is counting when
    // this returns. Without a kind, the monitor works one out from the words.
    void show(const QString& text, std::optional<ToastKind> kind = std::nullopt)
    {
        monitor->showToast(text, kind);
        QCoreApplication::processEvents();
    }
};

TEST_F(MonitorToastTest, KindFollowsTheFirstMatchingRule)
{
    // Several texts match more than one rule, which pins the order. "Unable to eject, please
    // wait..." is an error although it also asks and ends in dots, and "Please wait…" is a warning
    // although it ends in an ellipsis. A text that matches nothing, the empty one included, is a
    // success.
    const std::pair<const char*, ToastKind> cases[] = {
        {"Mount failed, please try again", ToastKind::error},
        {"Cannot reach the server", ToastKind::error},
        {"Could not unmount", ToastKind::error},
        {"卸載失敗", ToastKind::error},
        {"\"STICK\" is in use by vim", ToastKind::warning},
        {"Please enable Full Disk Access first", ToastKind::warning},
        {"請先開啟權限", ToastKind::warning},
        {"Repairing NTFS journal and remounting…", ToastKind::progress},
        {"Working...", ToastKind::progress},
        {"正在測試讀寫速度", ToastKind::progress},
        {"Unable to eject, please wait...", ToastKind::error},
        {"Please wait…", ToastKind::warning},
        {"Drives refreshed (no external drives)", ToastKind::success},
        {"", ToastKind::success},
    };
    for (const auto& [text, kind] : cases)
        EXPECT_EQ(DiskMonitorService::toastKindForMessage(QString::fromUtf8(text)), kind) << text;
}

TEST_F(MonitorToastTest, AppearsOnTheNextTurnWithItsKind)
{
    int changes = 0;
    QObject::connect(monitor.get(), &DiskMonitorService::statusToastChanged, [&] { ++changes; });
    monitor->showToast("Drive renamed", ToastKind::warning);
    // Nothing may change inside the call itself; a caller sees the old state until the loop turns.
    EXPECT_FALSE(monitor->statusToast());
    EXPECT_EQ(changes, 0);

    QCoreApplication::processEvents();
    EXPECT_EQ(monitor->statusToast(), "Drive renamed");
    EXPECT_EQ(monitor->statusToastKind(), ToastKind::warning); // a given kind wins over the words
}

TEST_F(MonitorToastTest, ClearsAfterItsTimeUnlessReplaced)
{
    // Each pair of checks sits one millisecond either side of the limit. A replaced toast counts
    // from its own start: "Done" shown at 1000 ms goes at 1000 + 3500 = 4500 ms. Repeating the
    // same text gains no time: shown at 0 and 2000 ms, it goes at 3500 ms, not at 5500 ms.
    const struct {
        const char* label;
        std::vector<std::pair<std::chrono::milliseconds, const char*>> shows; // when, text
        std::chrono::milliseconds checkAt;
        std::optional<QString> expected;
    } cases[] = {
        {"success stays until 3.5 s", {{0ms, "Done"}}, 3499ms, QString("Done")},
        {"success gone at 3.5 s", {{0ms, "Done"}}, 3500ms, std::nullopt},
        {"error stays until 5.5 s", {{0ms, "Eject failed"}}, 5499ms, QString("Eject failed")},
        {"error gone at 5.5 s", {{0ms, "Eject failed"}}, 5500ms, std::nullopt},
        {"a later success is not cleared by the earlier warning's timer",
         {{0ms, "Please close files"}, {1000ms, "Done"}}, 4499ms, QString("Done")},
        {"and goes at its own time", {{0ms, "Please close files"}, {1000ms, "Done"}}, 4500ms, std::nullopt},
        {"the same text again is cleared by the first timer", {{0ms, "Done"}, {2000ms, "Done"}}, 3500ms, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new clock and a new monitor for each case keep timers left over from the case before
        // out of this one.
        clock = std::make_shared<ManualScheduler>();
        startMonitor();
        std::chrono::milliseconds now{0};
        for (const auto& [when, text] : c.shows) {
            // The clock takes a step, not a point in time. For shows at 0 and 1000 ms checked at
            // 4499 ms, the steps are 0, 1000 and 3499 ms.
            clock->advance(when - now);
            now = when;
            show(QString::fromUtf8(text));
        }
        clock->advance(c.checkAt - now);
        EXPECT_EQ(monitor->statusToast(), c.expected);
    }
}

TEST_F(MonitorToastTest, KindOutlivesTheText)
{
    show("Eject failed");
    clock->advance(5500ms);
    // Only the text is cleared. A reader of the kind must look at the text to know whether a toast
    // is showing.
    EXPECT_FALSE(monitor->statusToast());
    EXPECT_EQ(monitor->statusToastKind(), ToastKind::error);
}

TEST_F(MonitorToastTest, NothingIsSetWhenTheMonitorIsGoneBeforeTheNextTurn)
{
    // The toast is still queued when the monitor is destroyed, so both the loop turn and the clock
    // step run with no monitor behind them.
    monitor->showToast("Done");
    monitor.reset();
    QCoreApplication::processEvents(); // must not touch the destroyed monitor
    clock->advance(10s);
    SUCCEED();
}

} // namespace
