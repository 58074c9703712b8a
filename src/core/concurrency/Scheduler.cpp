/*
 * Runs functions after a delay, each on a Qt timer of its own. singleShot() and sleep() are built
 * on schedule() alone, so another implementation of that one method drives them too. Both drop the
 * returned handle, so their calls cannot be cancelled through it.
 */
#include "core/concurrency/Scheduler.h"

#include <QPointer>
#include <QTimer>

#include <coroutine>

namespace {

class TimerPending final : public Scheduler::Pending {
public:
    explicit TimerPending(QTimer* timer) : m_timer(timer) {}
    void cancel() override
    {
        if (m_timer) {
            m_timer->stop();
            m_timer->deleteLater();
        }
    }

private:
    // Becomes null once the timer is deleted, which turns a late cancel() into a no-op.
    QPointer<QTimer> m_timer;
};

class SystemScheduler final : public Scheduler {
public:
    std::shared_ptr<Pending> schedule(std::chrono::milliseconds delay, std::function<void()> function) override
    {
        // A timer of its own per call, so cancelling one never touches another.
        auto* timer = new QTimer;
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, function = std::move(function)] {
            // Deletion waits for the event loop, so the timer and this lambda, which it keeps
            // alive, last through the call below.
            timer->deleteLater();
            function();
        });
        timer->start(delay);
        return std::make_shared<TimerPending>(timer);
    }
};

// Resumes the coroutine from the scheduled call.
struct SchedulerSleep {
    Scheduler* scheduler;
    std::chrono::milliseconds delay;

    // A delay of zero or less does not suspend at all: the coroutine runs straight on, without a
    // turn of the event loop.
    bool await_ready() const noexcept { return delay.count() <= 0; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        scheduler->schedule(delay, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}
};

} // namespace

void Scheduler::singleShot(std::chrono::milliseconds delay, QObject* context, std::function<void()> function)
{
    // Tells a context that was never given, where the function still runs, from one destroyed in
    // the meantime, where it must not.
    const bool hadContext = context != nullptr;
    schedule(delay, [guard = QPointer<QObject>(context), hadContext, function = std::move(function)] {
        if (!hadContext || guard)
            function();
    });
}

QCoro::Task<> Scheduler::sleep(std::chrono::milliseconds delay)
{
    SchedulerSleep sleeping{this, delay};
    co_await sleeping;
}

std::shared_ptr<Scheduler> Scheduler::system()
{
    static const auto scheduler = std::make_shared<SystemScheduler>();
    return scheduler;
}
