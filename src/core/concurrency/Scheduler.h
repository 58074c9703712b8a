#pragma once

#include <QObject>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

// Where delays come from: the toast line's auto-hide, the stale-mount watchdog, the demo
// drives' pauses, the notch panel's presentation and dismissal, the updater's checks. The
// system scheduler uses Qt's timers; tests put the manual one (tests/support) in its place
// and step through time instead of sleeping. Used on the GUI thread only.
class Scheduler {
public:
    // A scheduled call. Cancelling keeps it from running; cancelling a call that already ran
    // or was already cancelled does nothing.
    class Pending {
    public:
        virtual ~Pending() = default;
        virtual void cancel() = 0;
    };

    virtual ~Scheduler() = default;

    // Calls `function` once on the GUI thread after `delay`; a delay of 0 is the next turn of
    // the event loop, never a call from inside schedule().
    virtual std::shared_ptr<Pending> schedule(std::chrono::milliseconds delay, std::function<void()> function) = 0;

    // As schedule(), but nothing runs when `context` is gone by then.
    void singleShot(std::chrono::milliseconds delay, QObject* context, std::function<void()> function);

    // Suspends the awaiting coroutine for `delay`; it resumes on the GUI thread.
    QCoro::Task<> sleep(std::chrono::milliseconds delay);

    // Qt's timers.
    static std::shared_ptr<Scheduler> system();
};
