#pragma once

#include <chrono>
#include <functional>
#include <memory>

// Where the notch controller's delays come from: the deferred presentation, the
// auto-dismiss countdown and the fade-out before the panel is ordered out. The system one
// uses Qt's timers; tests put a manual one in its place and step through time.
class HUDScheduler {
public:
    // A scheduled call. Cancelling keeps it from running; cancelling a call that already ran
    // or was already cancelled does nothing.
    class Pending {
    public:
        virtual ~Pending() = default;
        virtual void cancel() = 0;
    };

    virtual ~HUDScheduler() = default;

    // Calls `function` once on the GUI thread after `delay`; a delay of 0 is the next turn of
    // the event loop, never a call from inside schedule().
    virtual std::shared_ptr<Pending> schedule(std::chrono::milliseconds delay,
                                              std::function<void()> function) = 0;

    // Qt's timers.
    static std::shared_ptr<HUDScheduler> system();
};
