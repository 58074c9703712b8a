#pragma once

#include "monitor/MonitorClock.h"

#include <QPointer>

#include <algorithm>
#include <vector>

// A clock that only moves when the test moves it, running each due callback in time order.
class ManualMonitorClock final : public MonitorClock {
public:
    void singleShot(std::chrono::milliseconds delay, QObject* context, std::function<void()> function) override
    {
        m_pending.push_back({m_now + delay, m_sequence++, QPointer<QObject>(context), context != nullptr,
                             std::move(function)});
    }

    // Moves time forward by `step`, running every callback that falls due on the way (also
    // those scheduled by callbacks, when they fall within the step).
    void advance(std::chrono::milliseconds step)
    {
        const auto target = m_now + step;
        while (true) {
            auto next = std::min_element(m_pending.begin(), m_pending.end(), [](const Entry& a, const Entry& b) {
                return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
            });
            if (next == m_pending.end() || next->due > target)
                break;
            Entry entry = std::move(*next);
            m_pending.erase(next);
            m_now = entry.due;
            if (!entry.hadContext || entry.context)
                entry.function();
        }
        m_now = target;
    }

    std::chrono::milliseconds now() const { return m_now; }

private:
    struct Entry {
        std::chrono::milliseconds due;
        quint64 sequence;
        QPointer<QObject> context;
        bool hadContext;
        std::function<void()> function;
    };
    std::chrono::milliseconds m_now{0};
    quint64 m_sequence = 0;
    std::vector<Entry> m_pending;
};
