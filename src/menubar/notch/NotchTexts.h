#pragma once

#include "core/text/AppLanguage.h"

#include <QString>

// Every text the notch panel shows of its own, in the two languages of the application.
// %1 is filled in by the caller. The texts it shares with other surfaces are in L10n.
namespace notch_texts {

QString enablingNTFSReadWrite(AppLanguage language);
QString authenticateToMountReadWrite(AppLanguage language);
QString batchEnablingNTFSReadWrite(AppLanguage language);
QString authenticateToEnableAllVolumes(AppLanguage language);
QString repairingDriveLock(AppLanguage language);
QString authenticateToRepairWindowsDirtyBit(AppLanguage language);
QString safelyEjecting(AppLanguage language);
QString cleaningHiddenFilesAndUnmountingSafely(AppLanguage language);
QString unmountingExternalDriveSafely(AppLanguage language);
QString removingLeftoverFilesAndUnmountingSafely(AppLanguage language);
QString safelyUnmountingAllExternalDrives(AppLanguage language);
QString safelyUnmountingAllConnectedExternalDrives(AppLanguage language);
QString ejectingAllDrives(AppLanguage language);
QString allExternalDrives(AppLanguage language);
QString completed(AppLanguage language);
QString attention(AppLanguage language);
QString externalVolumesConnected(AppLanguage language);
QString ntfsReadWriteAutoEnabled(AppLanguage language);
QString externalDriveConnected(AppLanguage language);
QString repairLock(AppLanguage language);
QString enableReadWrite(AppLanguage language);
QString openFinder(AppLanguage language);
QString cleanEject(AppLanguage language);
QString repair(AppLanguage language);
QString enable(AppLanguage language);
QString eject(AppLanguage language);
QString readWriteBadge(AppLanguage language);
QString readOnlyBadge(AppLanguage language);
QString lockedBadge(AppLanguage language);
QString unmountedBadge(AppLanguage language);
QString readyToEditAndDeleteFiles(AppLanguage language);
QString ejectAll(AppLanguage language);
QString autoReadWritePrefix(AppLanguage language);
QString enableAllReadWrite(AppLanguage language);
// Between the names of a list of volumes.
QString nameSeparator(AppLanguage language);
// Before the names of the volumes an eject-all takes: %1 drives, %2 shares.
QString drivesAndSharesPrefix(AppLanguage language);
// ... when they are all shares: %1 shares.
QString sharesPrefix(AppLanguage language);
// %1 volumes.
QString volumesCount(AppLanguage language);

} // namespace notch_texts
