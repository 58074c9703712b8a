#include "core/concurrency/Detached.h"

QThreadPool& userInitiatedPool()
{
    // Enough threads that an eject stuck on a hung unmount does not hold back a mount.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(16);
        p->setExpiryTimeout(30000);
        return p;
    }();
    return *pool;
}

QThreadPool& utilityPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(4);
        p->setThreadPriority(QThread::LowPriority);
        return p;
    }();
    return *pool;
}
