/*
 * Runs path checks on a private two-thread pool and brings each answer back through a queued call
 * to finish(). The sets of running and known paths are touched only outside the worker, so they
 * need no lock as long as callers stay on the probe's own thread.
 */
#include "ui/MountPathProbe.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

MountPathProbe& MountPathProbe::shared()
{
    static MountPathProbe* probe = new MountPathProbe; // lives until the process ends
    return *probe;
}

MountPathProbe::MountPathProbe()
{
    m_pool.setMaxThreadCount(2);
    m_pool.setExpiryTimeout(2000);
}

void MountPathProbe::request(const QString& path)
{
    if (path.isEmpty() || m_running.contains(path))
        return;
    m_running.insert(path);
    // The worker gets its own copy of the check, so replacing m_check later does not affect a
    // probe already started.
    const Check check = m_check ? m_check : Check([](const QString& p) { return QFileInfo::exists(p); });
    QPointer<MountPathProbe> self(this);
    m_pool.start([self, check, path] {
        const bool exists = check(path);
        if (self)
            QMetaObject::invokeMethod(self, [self, path, exists] {
                if (self)
                    self->finish(path, exists);
            }, Qt::QueuedConnection);
    });
}

void MountPathProbe::finish(const QString& path, bool exists)
{
    // Both records are updated before the signal, so a slot can read the new answer from
    // lastKnown() or request the same path again.
    m_running.remove(path);
    m_known.insert(path, exists);
    Q_EMIT probed(path, exists);
}

std::optional<bool> MountPathProbe::lastKnown(const QString& path) const
{
    const auto it = m_known.constFind(path);
    return it == m_known.constEnd() ? std::nullopt : std::optional<bool>(*it);
}

void MountPathProbe::setCheckForTesting(Check check)
{
    m_check = std::move(check);
}

void MountPathProbe::resetForTesting()
{
    waitForIdleForTesting();
    m_known.clear();
    m_running.clear();
    m_check = nullptr;
}

void MountPathProbe::waitForIdleForTesting()
{
    m_pool.waitForDone();
}
