/*
 * Routes presses of one grabbed key to the monitor registered last. registerMonitor connects the
 * grabber's signal to handleEjectAll, which starts a request if that monitor is still alive.
 */
#include "services/hotkey/HotKeyService.h"


namespace {

std::unique_ptr<HotKeyService>& sharedSlot()
{
    static std::unique_ptr<HotKeyService> instance;
    return instance;
}

} // namespace

HotKeyService& HotKeyService::shared()
{
    auto& instance = sharedSlot();
    if (!instance)
        instance.reset(new HotKeyService);
    return *instance;
}

void HotKeyService::resetSharedForTesting()
{
    sharedSlot().reset();
}

void HotKeyService::registerMonitor(std::shared_ptr<EjectAllTarget> monitor)
{
    m_monitor = std::move(monitor);
    if (m_isHotKeyActive)
        return;
    // Connecting only once means that a retry after a refused grab does not make one press fire
    // twice.
    if (!m_grabber) {
        m_grabber = platform::HotKeyGrabber::shared();
        m_handler = connect(m_grabber.get(), &platform::HotKeyGrabber::ejectAllKeyPressed, this,
                            &HotKeyService::handleEjectAll);
    }
    m_isHotKeyActive = m_grabber->grabEjectAllKey();
}

void HotKeyService::handleEjectAll()
{
    if (m_monitor && m_monitor->isAlive())
        requestEjectAll(m_monitor);
}

// The by-value pointer lives in the coroutine's frame and keeps the monitor alive until its
// request finishes, even if m_monitor is replaced meanwhile.
QCoro::Task<> HotKeyService::requestEjectAll(std::shared_ptr<EjectAllTarget> monitor)
{
    auto request = monitor->requestEjectAll();
    co_await std::move(request);
}
