#pragma once

#include "core/text/AppLanguage.h"
#include "services/common/ServiceResult.h"

#include <QString>

inline const QString ntfsDriverErrorDomain = QStringLiteral("Brindleaf.NTFSDriver");

enum NTFSDriverErrorCode : int {
    ntfsEngineNotFoundCode = 404,
    ntfsFullDiskAccessCode = 403,
    ntfsMountFailedCode = 1,
    ntfsVolumeBusyCode = 16,
};

// No ntfs-3g executable was found; nothing was run.
ServiceError ntfsEngineNotFoundError(AppLanguage language);

// The privileged mount did not give a writable volume. The log of the last privileged
// command tells a refused file-system permission ("Operation not permitted") from
// everything else, which is most often a wrong password.
ServiceError ntfsMountFailedError(const QString& privilegedLog, AppLanguage language);

// A program keeps the volume in use: the switch refused and left the volume as it was.
// The program is named when it could be found.
ServiceError ntfsVolumeBusyError(const std::optional<BlockingProcessInfo>& blocker, AppLanguage language);

// The switch back to the system's read-only mount failed with this disk-utility status.
ServiceError ntfsReadOnlySwitchError(int exitStatus);
