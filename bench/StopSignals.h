#pragma once

// A benchmark stopped by Ctrl+C, a kill or a reader that went away (`| head`) still undoes
// what it set up: its loop volumes, mounts and desktop. The signals only ask it to stop; it
// stops between runs and leaves through the destructors that undo the set-up.

#include <atomic>
#include <csignal>

namespace bench {

inline std::atomic<bool> stopAsked{false};

inline void askToStop(int)
{
    stopAsked.store(true);
}

// Called once, early in main(). A handled signal is set back to its default in a child
// started later, so the programs measured see the usual dispositions.
inline void stopOnSignals()
{
    struct sigaction action = {};
    action.sa_handler = askToStop;
    action.sa_flags = SA_RESTART; // a wait for a child measured goes on to its end
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        sigaction(signal, &action, nullptr);
}

inline bool stopRequested()
{
    return stopAsked.load();
}

} // namespace bench
