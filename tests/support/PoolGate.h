#pragma once

#include <QSemaphore>
#include <QThreadPool>

#include <memory>

// Keeps every thread of a pool busy until opened, so work handed to the pool in the
// meantime is queued and cannot finish before the test has acted: what would otherwise be
// a race between the test and a fast background task becomes a fixed order.
class PoolGate {
public:
    explicit PoolGate(QThreadPool& pool)
        : m_state(std::make_shared<State>())
        , m_count(pool.maxThreadCount())
    {
        for (int i = 0; i < m_count; ++i)
            pool.start([state = m_state] {
                state->started.release();
                state->open.acquire();
            });
        m_state->started.acquire(m_count);
    }
    ~PoolGate() { open(); }
    PoolGate(const PoolGate&) = delete;
    PoolGate& operator=(const PoolGate&) = delete;

    void open()
    {
        if (m_isOpen)
            return;
        m_isOpen = true;
        m_state->open.release(m_count);
    }

private:
    struct State {
        QSemaphore started;
        QSemaphore open;
    };
    std::shared_ptr<State> m_state;
    int m_count = 0;
    bool m_isOpen = false;
};
