#pragma once

#include "core/model/DiskVolume.h"

#include <QList>

#include <QCoroTask>

// What the sleep guard needs of the disk monitor. The monitor's own adapter refers to it
// weakly, so a guard that outlives its monitor simply finds it gone.
class SleepGuardMonitor {
public:
    virtual ~SleepGuardMonitor() = default;

    virtual bool isAlive() const = 0;
    // External drives and network shares, in list order.
    virtual QList<DiskVolume> ejectableVolumes() const = 0;
    virtual QList<DiskVolume> volumes() const = 0;
    virtual QCoro::Task<> ejectVolume(DiskVolume volume, bool cleanGhostFirst) = 0;
    virtual QCoro::Task<> remountVolume(DiskVolume volume) = 0;
    virtual void refreshPhysicalVolumes() = 0;
};
