#include "services/diskutility/DiskUtilityErrors.h"

ServiceError diskUtilityEmptyNameError()
{
    return {.domain = diskUtilityErrorDomain, .code = diskUtilityBadNameCode};
}

ServiceError diskUtilityUnsafeRenameError()
{
    return {.domain = diskUtilityErrorDomain, .code = diskUtilityUnsafeTargetCode};
}

ServiceError diskUtilitySafetyLockError(AppLanguage language)
{
    return {.domain = diskUtilityErrorDomain,
            .code = diskUtilityUnsafeTargetCode,
            .message = language == AppLanguage::zhHant
                           ? QStringLiteral("安全鎖定：禁止對系統內建磁碟執行格式化")
                           : QStringLiteral("Safety Lock: Formatting the internal macOS system disk is prohibited")};
}

ServiceError diskUtilityLabelError(FileSystemFormat fileSystem, const LabelRuleViolation& violation,
                                   AppLanguage language)
{
    return {.domain = diskUtilityErrorDomain,
            .code = diskUtilityBadNameCode,
            .message = labelRuleMessage(fileSystem, violation, language)};
}

ServiceError diskUtilityCommandError(int exitStatus)
{
    return {.domain = diskUtilityErrorDomain, .code = exitStatus};
}
