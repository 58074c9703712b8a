#pragma once

#include "core/concurrency/Scheduler.h"

#include <QList>

#include <algorithm>
#include <memory>

// A scheduler the test moves by hand: scheduled calls run in the order they fall due, each
// at its own time, and only while advance() is running.
class ManualScheduler final : public Scheduler {
public:
    std::shared_ptr<Pending> schedule(std::chrono::milliseconds delay, std::function<void()> function) override
    {
        auto entry = std::make_shared<Entry>();
        entry->due = m_now + delay;
        entry->sequence = m_nextSequence++;
        entry->function = std::move(function);
        m_entries.append(entry);
        return entry;
    }

    // Moves time forward by `step`, running every call that falls due on the way (also calls
    // scheduled by those calls, when they fall due within the step).
    void advance(std::chrono::milliseconds step)
    {
        const auto target = m_now + step;
        for (;;) {
            m_entries.removeIf([](const auto& e) { return e->cancelled || e->ran; });
            auto next = std::min_element(m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) {
                return a->due != b->due ? a->due < b->due : a->sequence < b->sequence;
            });
            if (next == m_entries.end() || (*next)->due > target)
                break;
            const auto entry = *next;
            m_now = entry->due;
            entry->ran = true;
            entry->function();
        }
        m_now = target;
    }

    void advanceSeconds(double seconds) { advance(std::chrono::milliseconds(static_cast<long long>(seconds * 1000))); }
    // One turn of the event loop: what is due now runs.
    void runPending() { advance(std::chrono::milliseconds(0)); }

    std::chrono::milliseconds now() const { return m_now; }
    int pendingCount() const
    {
        return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(),
                                              [](const auto& e) { return !e->cancelled && !e->ran; }));
    }

private:
    struct Entry final : Pending {
        void cancel() override { cancelled = true; }
        std::chrono::milliseconds due{0};
        quint64 sequence = 0;
        std::function<void()> function;
        bool cancelled = false;
        bool ran = false;
    };

    std::chrono::milliseconds m_now{0};
    quint64 m_nextSequence = 0;
    QList<std::shared_ptr<Entry>> m_entries;
};
