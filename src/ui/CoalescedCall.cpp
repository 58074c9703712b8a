/*
 * A pending flag lets one queued flush() answer repeated requests.
 */
#include "ui/CoalescedCall.h"

CoalescedCall::CoalescedCall(std::function<void()> call, QObject* parent)
    : QObject(parent)
    , m_call(std::move(call))
{
}

void CoalescedCall::request()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &CoalescedCall::flush, Qt::QueuedConnection);
}

void CoalescedCall::flush()
{
    if (!m_pending)
        return;
    // Cleared first, so a request() made inside the call queues a new run.
    m_pending = false;
    m_call();
}
