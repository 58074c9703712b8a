/*
 * Keeps one remembered answer about disk access and a timer that renews it. Timer ticks and direct
 * calls both go through refreshFullDiskAccessStatus(), which probes where needed, stores and
 * announces the result, and stops the timer once the answer is yes.
 */
#include "services/permission/PermissionService.h"

#include "core/settings/AppSettings.h"
#include "platform/FullDiskAccessGate.h"
#include "services/permission/FullDiskAccessProbe.h"

#include <memory>

namespace {

constexpr int kPollingIntervalMs = 600;

std::unique_ptr<PermissionService>& sharedSlot()
{
    // Held by pointer rather than as a plain static object, so the test reset can destroy it and
    // shared() can build a new one.
    static std::unique_ptr<PermissionService> instance;
    return instance;
}

} // namespace

PermissionService& PermissionService::shared()
{
    auto& slot = sharedSlot();
    if (!slot) {
        slot.reset(new PermissionService);
        // Checked after the instance is in place, so that code observing the first answer
        // may already ask for shared().
        slot->refreshFullDiskAccessStatus();
        if (!slot->hasFullDiskAccess() && needsProbe())
            slot->startPolling();
    }
    return *slot;
}

void PermissionService::resetSharedForTesting()
{
    sharedSlot().reset();
}

PermissionService::PermissionService()
{
    m_pollingTimer.setInterval(kPollingIntervalMs);
    connect(&m_pollingTimer, &QTimer::timeout, this, [this] { refreshFullDiskAccessStatus(); });
}

bool PermissionService::needsProbe()
{
    return AppSettings::shared().distributionTrack() == DistributionTrack::direct
        && platform::FullDiskAccessGate::shared()->protectedFileLocations().has_value();
}

bool PermissionService::probeTCCProtectedFiles()
{
    const auto locations = platform::FullDiskAccessGate::shared()->protectedFileLocations();
    // The locations are fetched anew here; having none counts as granted, as there is nothing to
    // open.
    return !locations || probeProtectedFiles(*locations);
}

void PermissionService::setHasFullDiskAccess(bool granted)
{
    // Announces without comparing; the probing branch of the refresh compares before it calls
    // this.
    m_hasFullDiskAccess = granted;
    Q_EMIT hasFullDiskAccessChanged();
}

bool PermissionService::refreshFullDiskAccessStatus()
{
    if (!needsProbe()) {
        setHasFullDiskAccess(true);
    } else {
        const bool granted = probeTCCProtectedFiles();
        if (granted != m_hasFullDiskAccess)
            setHasFullDiskAccess(granted);
        // A refusal returns before stopPolling(), so a timer already running asks again, but none
        // is started here.
        if (!granted)
            return false;
    }
    stopPolling();
    return true;
}

void PermissionService::startPolling()
{
    if (m_pollingTimer.isActive() || !needsProbe())
        return;
    m_pollingTimer.start();
}

void PermissionService::stopPolling()
{
    m_pollingTimer.stop();
}

void PermissionService::openFullDiskAccessSettings()
{
    platform::FullDiskAccessGate::shared()->openSettingsPane();
    // If access is already granted, the first tick ends this polling again.
    startPolling();
}

void PermissionService::revealAppInFinder()
{
    platform::FullDiskAccessGate::shared()->revealApplication();
}

QUrl PermissionService::applicationBundleURL() const
{
    return QUrl::fromLocalFile(platform::FullDiskAccessGate::shared()->applicationLocation());
}
