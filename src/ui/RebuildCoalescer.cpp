/*
 * The first schedule() queues a flush(), and later ones find m_scheduled set. An early flush()
 * clears it, leaving the queued call nothing to do.
 */
#include "ui/RebuildCoalescer.h"

#include <QMetaObject>

RebuildCoalescer::RebuildCoalescer(std::function<void()> rebuild, QObject* parent)
    : QObject(parent)
    , m_rebuild(std::move(rebuild))
{
}

void RebuildCoalescer::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &RebuildCoalescer::flush, Qt::QueuedConnection);
}

void RebuildCoalescer::flush()
{
    if (!m_scheduled)
        return;
    // Cleared before the callback, so a schedule() made during the rebuild queues another.
    m_scheduled = false;
    ++m_count;
    m_rebuild();
}
