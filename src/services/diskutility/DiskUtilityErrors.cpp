/*
 * Builds the error values that the rename and format operations return, all under one domain. The
 * functions run nothing and keep no state; those with a message take the language from the caller,
 * so the text is fixed when the error is made.
 */
#include "services/diskutility/DiskUtilityErrors.h"

// Without a message, localizedDescription falls back to the domain and code, here
// "Brindleaf.DiskUtility error 400".
ServiceError diskUtilityEmptyNameError()
{
    return {.domain = diskUtilityErrorDomain, .code = diskUtilityBadNameCode};
}

ServiceError diskUtilityUnsafeRenameError()
{
    return {.domain = diskUtilityErrorDomain, .code = diskUtilityUnsafeTargetCode};
}

// Shares code 403 with the refused rename, so the code alone does not tell them apart; this one
// carries a message.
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

ServiceError diskUtilityPrivilegedFormatFailedError(AppLanguage language)
{
    return {.domain = diskUtilityErrorDomain,
            .code = diskUtilityPrivilegedCommandFailedCode,
            .message = language == AppLanguage::zhHant
                           ? QStringLiteral("未能以管理員身分格式化為 NTFS（密碼已取消或不正確，或 mkntfs 失敗），磁碟未被更動")
                           : QStringLiteral("The NTFS format did not run as administrator (the password was cancelled or "
                                            "refused, or mkntfs failed); the drive was not changed")};
}

ServiceError diskUtilityNotMountedAfterFormatError(const QString& name, AppLanguage language)
{
    // The parentheses make arg fill in the name for whichever language was chosen; without them it
    // would apply to the English text alone.
    return {.domain = diskUtilityErrorDomain,
            .code = diskUtilityNotMountedAfterFormatCode,
            .message = (language == AppLanguage::zhHant ? QStringLiteral("「%1」已格式化為 NTFS，但無法重新掛載")
                                                        : QStringLiteral("\"%1\" was formatted as NTFS but could not be mounted again"))
                           .arg(name)};
}

// The exit status itself becomes the code. Ordinary statuses end at 255, below the codes from 400
// up that this service sets itself.
ServiceError diskUtilityCommandError(int exitStatus)
{
    return {.domain = diskUtilityErrorDomain, .code = exitStatus};
}
