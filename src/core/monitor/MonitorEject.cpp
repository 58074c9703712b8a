#include "core/monitor/DiskMonitorService.h"

// The eject operations. Their roads (leftover-file clean, the unmount chains, the blocker
// lookup, reports) are built with the eject pipeline work; until then they return at once.

QCoro::Task<> DiskMonitorService::confirmAndEject(DiskVolume volume, bool cleanGhostFirst)
{
    Q_UNUSED(volume); // built with the eject pipeline work
    Q_UNUSED(cleanGhostFirst);
    co_return;
}

QCoro::Task<> DiskMonitorService::ejectVolume(DiskVolume volume, bool cleanGhostFirst)
{
    Q_UNUSED(volume); // built with the eject pipeline work
    Q_UNUSED(cleanGhostFirst);
    co_return;
}

QCoro::Task<> DiskMonitorService::forceReleaseAndEject(DiskVolume volume)
{
    Q_UNUSED(volume); // built with the eject pipeline work
    co_return;
}

QCoro::Task<> DiskMonitorService::ejectAllExternalVolumes(std::optional<bool> cleanGhostFirst)
{
    Q_UNUSED(cleanGhostFirst); // built with the eject pipeline work
    co_return;
}

QCoro::Task<> DiskMonitorService::requestEjectAll()
{
    co_return; // built with the eject pipeline work
}

QCoro::Task<> DiskMonitorService::cleanAndEjectSelected()
{
    co_return; // built with the eject pipeline work
}
