#pragma once

#include "core/model/FileSystemFormat.h"
#include "core/text/AppLanguage.h"
#include "services/common/ServiceResult.h"
#include "services/diskutility/VolumeLabelRules.h"

inline const QString diskUtilityErrorDomain = QStringLiteral("Brindleaf.DiskUtility");

enum DiskUtilityErrorCode : int {
    diskUtilityBadNameCode = 400,
    diskUtilityUnsafeTargetCode = 403,
    diskUtilityPrivilegedCommandFailedCode = 401,
    diskUtilityNotMountedAfterFormatCode = 409,
};

// The rename was given a name that is empty once trimmed.
ServiceError diskUtilityEmptyNameError();
// The rename was asked of a volume the safety test refuses.
ServiceError diskUtilityUnsafeRenameError();
// The format was asked of a volume the safety test refuses.
ServiceError diskUtilitySafetyLockError(AppLanguage language);
// The name breaks a rule of the file system it is meant for; nothing was run.
ServiceError diskUtilityLabelError(FileSystemFormat fileSystem, const LabelRuleViolation& violation,
                                   AppLanguage language);
// The administrator command of the NTFS format did not run or failed (the password was
// cancelled or refused, or mkntfs failed); nothing else was run.
ServiceError diskUtilityPrivilegedFormatFailedError(AppLanguage language);
// The drive was formatted, but mounting it afterwards failed.
ServiceError diskUtilityNotMountedAfterFormatError(const QString& name, AppLanguage language);
// The disk utility exited with this status (-1: it could not be started).
ServiceError diskUtilityCommandError(int exitStatus);
