/*
 * Forwards each operation to m_readWrite, m_eject or m_driveTools and hands back the task that
 * object created. None of these methods is a coroutine itself, so they add no wait and no check of
 * their own. The three objects are used without a test and must exist before the first call.
 * Volumes come by value and are moved on, so a task does not depend on the caller's object.
 */
#include "monitor/DiskMonitorService.h"

#include "monitor/DriveToolOperations.h"
#include "monitor/EjectOperations.h"
#include "monitor/ReadWriteOperations.h"

// The monitor's operations, each handed to the object of its concern. The tasks start at
// once inside those objects; returning them keeps the caller free to await or drop them.

QCoro::Task<> DiskMonitorService::toggleReadWriteMode(DiskVolume volume)
{
    return m_readWrite->toggleReadWriteMode(std::move(volume));
}

QCoro::Task<> DiskMonitorService::repairDirtyVolume(DiskVolume volume)
{
    return m_readWrite->repairDirtyVolume(std::move(volume));
}

QCoro::Task<> DiskMonitorService::remountVolume(DiskVolume volume)
{
    return m_readWrite->remountVolume(std::move(volume));
}

QCoro::Task<> DiskMonitorService::handleVolumeDidMount(std::optional<QUrl> url)
{
    // An absent URL is passed on as it is; what it means is decided by the receiver.
    return m_readWrite->handleVolumeDidMount(std::move(url));
}

QCoro::Task<> DiskMonitorService::confirmAndEject(DiskVolume volume, bool cleanGhostFirst)
{
    return m_eject->confirmAndEject(std::move(volume), cleanGhostFirst);
}

QCoro::Task<> DiskMonitorService::ejectVolume(DiskVolume volume, bool cleanGhostFirst)
{
    return m_eject->ejectVolume(std::move(volume), cleanGhostFirst);
}

QCoro::Task<> DiskMonitorService::forceReleaseAndEject(DiskVolume volume)
{
    return m_eject->forceReleaseAndEject(std::move(volume));
}

QCoro::Task<> DiskMonitorService::ejectAllExternalVolumes(std::optional<bool> cleanGhostFirst)
{
    // std::nullopt is not resolved to a setting here, so the receiver can tell "not said" from an
    // explicit false.
    return m_eject->ejectAllExternalVolumes(cleanGhostFirst);
}

QCoro::Task<> DiskMonitorService::requestEjectAll()
{
    return m_eject->requestEjectAll();
}

QCoro::Task<> DiskMonitorService::cleanAndEjectSelected()
{
    return m_eject->cleanAndEjectSelected();
}

QCoro::Task<> DiskMonitorService::cleanGhostFiles(DiskVolume volume)
{
    return m_driveTools->cleanGhostFiles(std::move(volume));
}

QCoro::Task<> DiskMonitorService::promptAndCleanSubfolder(DiskVolume volume)
{
    return m_driveTools->promptAndCleanSubfolder(std::move(volume));
}

void DiskMonitorService::toggleSpotlightIndexing(const DiskVolume& volume)
{
    // Returns no task, so a caller has nothing to await; the volume is only lent for the call.
    m_driveTools->toggleSpotlightIndexing(volume);
}

void DiskMonitorService::openInFinder(const DiskVolume& volume)
{
    m_driveTools->openInFinder(volume);
}

QCoro::Task<> DiskMonitorService::runSpeedTest(DiskVolume volume)
{
    return m_driveTools->runSpeedTest(std::move(volume));
}
