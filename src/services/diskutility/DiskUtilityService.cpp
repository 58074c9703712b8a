#include "services/diskutility/DiskUtilityService.h"

DiskUtilityService& DiskUtilityService::shared()
{
    // Never destroyed: worker threads may still run a privileged command while the
    // process exits.
    static auto* instance = new DiskUtilityService;
    return *instance;
}
