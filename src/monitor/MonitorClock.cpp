#include "monitor/MonitorClock.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

class SystemMonitorClock final : public MonitorClock {
public:
    void singleShot(std::chrono::milliseconds delay, QObject* context, std::function<void()> function) override
    {
        QTimer::singleShot(delay, context, std::move(function));
    }
};

// Resumes the coroutine from the clock's callback; the application object is the context
// so the resumption is never dropped while the process runs.
struct ClockSleep {
    MonitorClock* clock;
    std::chrono::milliseconds delay;

    bool await_ready() const noexcept { return delay.count() <= 0; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        clock->singleShot(delay, QCoreApplication::instance(), [handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}
};

} // namespace

QCoro::Task<> MonitorClock::sleep(std::chrono::milliseconds delay)
{
    co_await ClockSleep{this, delay};
}

std::shared_ptr<MonitorClock> MonitorClock::system()
{
    static const auto clock = std::make_shared<SystemMonitorClock>();
    return clock;
}
