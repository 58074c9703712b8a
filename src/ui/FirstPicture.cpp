#include "ui/FirstPicture.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>

namespace FirstPicture {

namespace {

constexpr auto kAtTheLatest = std::chrono::seconds(1);

// Watches the program's windows until the first is exposed, then runs what waited for it.
class Watcher final : public QObject {
public:
    Watcher()
    {
        m_latest.setSingleShot(true);
        m_latest.callOnTimeout(this, [this] { drawn(); });
    }

    void add(QObject* context, std::function<void()> then)
    {
        if (m_drawn) {
            QTimer::singleShot(0, context, std::move(then));
            return;
        }
        m_waiting.append({context, std::move(then)});
        // A window already exposed has its first picture, or is drawing it now (a widget that
        // asks from its first paint): what waits runs when that is done.
        if (anyWindowExposed()) {
            QTimer::singleShot(0, this, [this] { drawn(); });
            return;
        }
        if (!m_watching) {
            m_watching = true;
            QCoreApplication::instance()->installEventFilter(this);
            m_latest.start(kAtTheLatest);
        }
    }

    void reset()
    {
        stopWatching();
        m_drawn = false;
        m_waiting.clear();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The exposure's handling draws the picture; what waits runs after it.
        if (event->type() == QEvent::Expose && watched->isWindowType() && static_cast<QWindow*>(watched)->isExposed())
            QTimer::singleShot(0, this, [this] { drawn(); });
        return false;
    }

private:
    static bool anyWindowExposed()
    {
        const QList<QWindow*> windows = QGuiApplication::topLevelWindows();
        return std::any_of(windows.begin(), windows.end(), [](const QWindow* w) { return w->isExposed(); });
    }

    struct Waiting {
        QPointer<QObject> context;
        std::function<void()> then;
    };

    void stopWatching()
    {
        if (m_watching && QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
        m_watching = false;
        m_latest.stop();
    }

    void drawn()
    {
        if (m_drawn)
            return;
        m_drawn = true;
        stopWatching();
        const QList<Waiting> waiting = std::exchange(m_waiting, {});
        for (const Waiting& w : waiting)
            if (w.context)
                w.then();
    }

    QList<Waiting> m_waiting;
    QTimer m_latest;
    bool m_watching = false;
    bool m_drawn = false;
};

Watcher& watcher()
{
    // Made with the first caller, which runs with the application's event loop.
    static auto* instance = new Watcher;
    return *instance;
}

} // namespace

void whenDrawn(QObject* context, std::function<void()> then)
{
    watcher().add(context, std::move(then));
}

void resetForTesting()
{
    watcher().reset();
}

} // namespace FirstPicture
