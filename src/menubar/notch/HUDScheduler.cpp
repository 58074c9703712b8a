/*
 * Runs delayed calls on single-shot Qt timers. schedule() creates a timer that deletes itself
 * after firing, and the handle it returns can stop and delete it earlier.
 */
#include "menubar/notch/HUDScheduler.h"

#include <QPointer>
#include <QTimer>

namespace {

class TimerPending final : public HUDScheduler::Pending {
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
    // Turns null once the timer is deleted, so a late cancel() finds nothing to do. Dropping the
    // handle does not cancel the call.
    QPointer<QTimer> m_timer;
};

class QtHUDScheduler final : public HUDScheduler {
public:
    std::shared_ptr<Pending> schedule(std::chrono::milliseconds delay, std::function<void()> function) override
    {
        // A timer of its own per call, so cancelling one never touches another.
        auto* timer = new QTimer;
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, function = std::move(function)] {
            timer->deleteLater();
            function();
        });
        timer->start(delay);
        return std::make_shared<TimerPending>(timer);
    }
};

} // namespace

std::shared_ptr<HUDScheduler> HUDScheduler::system()
{
    static const auto scheduler = std::make_shared<QtHUDScheduler>();
    return scheduler;
}
