#include "monitor/VolumeProbe.h"

#include <QThreadPool>

namespace {

// Never destroyed: a worker stuck in statfs on a dead share must not hold up the end of the
// process, which a pool's destructor would wait for.
QThreadPool& probePool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(64);
        return p;
    }();
    return *pool;
}

} // namespace

VolumeProbe::VolumeProbe(std::chrono::milliseconds timeout)
    : m_timeout(timeout)
{
}

bool VolumeProbe::claim(const QString& key)
{
    std::lock_guard lock(m_inFlight->mutex);
    if (m_inFlight->keys.contains(key))
        return false;
    m_inFlight->keys.insert(key);
    return true;
}

void VolumeProbe::startOnWorker(std::function<void()> work)
{
    probePool().start(std::move(work));
}
