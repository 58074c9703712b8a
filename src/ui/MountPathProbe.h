#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <optional>

// Whether a mount path exists, learnt off the GUI thread: a dead network share or FUSE mount
// can hang a stat for minutes, and the window must not wait for it. A probe runs on a small
// pool of its own (a hung path ties up one of its threads, never the application's pool);
// a path that is still being probed is not probed again. The answer arrives by signal on
// the GUI thread; until then `lastKnown` gives the previous answer, if any.
class MountPathProbe final : public QObject {
    Q_OBJECT
public:
    static MountPathProbe& shared();

    // Starts a probe of the path unless one is running. Every request probes anew, so an
    // icon follows a volume that was ejected or mounted again.
    void request(const QString& path);
    std::optional<bool> lastKnown(const QString& path) const;

    // Tests replace the check (for example with one that blocks like a dead share).
    using Check = std::function<bool(const QString&)>;
    void setCheckForTesting(Check check);
    void resetForTesting();
    // Waits until no probe is running (tests).
    void waitForIdleForTesting();

Q_SIGNALS:
    void probed(const QString& path, bool exists);

private:
    MountPathProbe();
    void finish(const QString& path, bool exists);

    QThreadPool m_pool;
    QHash<QString, bool> m_known;
    QSet<QString> m_running;
    Check m_check;
};
