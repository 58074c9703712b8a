#include "core/monitor/DiskMonitorService.h"

// The drive tools: cleaning, Spotlight, Finder, rename, format wizard, speed test and the
// leftover-file preview. They are built with the drive tools work; until then they return
// at once.

QCoro::Task<> DiskMonitorService::cleanGhostFiles(DiskVolume volume)
{
    Q_UNUSED(volume); // built with the drive tools work
    co_return;
}

QCoro::Task<> DiskMonitorService::promptAndCleanSubfolder(DiskVolume volume)
{
    Q_UNUSED(volume); // built with the drive tools work
    co_return;
}

void DiskMonitorService::toggleSpotlightIndexing(const DiskVolume& volume)
{
    Q_UNUSED(volume); // built with the drive tools work
}

void DiskMonitorService::openInFinder(const DiskVolume& volume)
{
    Q_UNUSED(volume); // built with the drive tools work
}

void DiskMonitorService::beginRename(const DiskVolume& volume)
{
    Q_UNUSED(volume); // built with the drive tools work
}

QCoro::Task<> DiskMonitorService::confirmRename()
{
    co_return; // built with the drive tools work
}

void DiskMonitorService::beginFormatWizard(const DiskVolume& volume)
{
    Q_UNUSED(volume); // built with the drive tools work
}

void DiskMonitorService::proceedToFormatStep2()
{
    // built with the drive tools work
}

void DiskMonitorService::backToFormatStep1()
{
    // built with the drive tools work
}

QCoro::Task<> DiskMonitorService::executeConfirmedFormat()
{
    co_return; // built with the drive tools work
}

QCoro::Task<> DiskMonitorService::runSpeedTest(DiskVolume volume)
{
    Q_UNUSED(volume); // built with the drive tools work
    co_return;
}

void DiskMonitorService::toggleGhostPreview(const DiskVolume& volume)
{
    Q_UNUSED(volume); // built with the drive tools work
}
