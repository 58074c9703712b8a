#include "core/monitor/DiskMonitorService.h"

// The read/write mounting operations. Their full roads (Full Disk Access check, the NTFS
// engine, trusted keys, cards and banners) are built with the read/write mounting work;
// until then they return at once.

QCoro::Task<> DiskMonitorService::toggleReadWriteMode(DiskVolume volume)
{
    Q_UNUSED(volume); // built with the read/write mounting work
    co_return;
}

QCoro::Task<> DiskMonitorService::repairDirtyVolume(DiskVolume volume)
{
    Q_UNUSED(volume); // built with the read/write mounting work
    co_return;
}

QCoro::Task<> DiskMonitorService::remountVolume(DiskVolume volume)
{
    Q_UNUSED(volume); // built with the read/write mounting work
    co_return;
}

QCoro::Task<> DiskMonitorService::handleVolumeDidMount(std::optional<QUrl> url)
{
    // The rescan is what keeps the list current after a mount; the automatic read/write
    // mount and the notch panel's announcement are built with the read/write mounting work.
    Q_UNUSED(url);
    refreshPhysicalVolumes();
    co_return;
}
