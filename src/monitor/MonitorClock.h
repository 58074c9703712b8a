#pragma once

#include <QObject>

#include <QCoroTask>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

// Where the monitor's delays come from: the toast line's auto-hide, the stale-mount
// watchdog's tick and the short pauses of the demo drives. The system clock uses Qt's
// timers; tests put a manual clock in its place so they can step through time instead of
// sleeping.
class MonitorClock {
public:
    virtual ~MonitorClock() = default;

    // Calls `function` once on the GUI thread after `delay`, unless `context` is gone by then.
    virtual void singleShot(std::chrono::milliseconds delay, QObject* context,
                            std::function<void()> function) = 0;

    // Suspends the awaiting coroutine for `delay` (resumed on the GUI thread).
    QCoro::Task<> sleep(std::chrono::milliseconds delay);

    // Qt's timers.
    static std::shared_ptr<MonitorClock> system();
};
