/*
 * Reduces a volume list to one tray state: unmounted volumes are skipped, the first mounted one
 * that needs attention decides at once, and an empty list gives nothingMounted.
 */
#include "menubar/tray/TrayIconState.h"

TrayIconState trayIconState(const QList<DiskVolume>& ejectableVolumes)
{
    bool anyMounted = false;
    for (const DiskVolume& volume : ejectableVolumes) {
        if (!volume.isMounted())
            continue;
        anyMounted = true;
        // NTFS passes only when mounted read-write; other file systems may be read-only.
        if (volume.hasDirtyBit || volume.mountState == VolumeMountState::dirtyLocked
            || (volume.fileSystem == FileSystemFormat::ntfs && volume.mountState != VolumeMountState::mountedReadWrite))
            return TrayIconState::attention;
    }
    return anyMounted ? TrayIconState::good : TrayIconState::nothingMounted;
}
