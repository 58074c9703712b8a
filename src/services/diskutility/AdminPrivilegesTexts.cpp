/*
 * Builds the wording of the two dialogs the administrator runner can show, the password alert and
 * the fingerprint request. Each call picks Traditional Chinese for zhHant and English for every
 * other language, and nothing is kept between calls, so a changed language setting shows in the
 * next dialog. Both take their cancel button from one helper.
 */
#include "services/diskutility/AdminPrivilegesTexts.h"

namespace {

QString cancelTitle(bool chinese)
{
    return chinese ? QStringLiteral("取消") : QStringLiteral("Cancel");
}

} // namespace

platform::PasswordAlertTexts adminPasswordAlertTexts(AppLanguage language, bool canEvaluateBiometrics)
{
    const bool chinese = language == AppLanguage::zhHant;
    QString informative;
    if (canEvaluateBiometrics)
        informative = chinese ? QStringLiteral("首次授權請輸入您的 Mac 登入密碼；驗證成功後，未來將支援 Touch ID 指紋快速授權：")
                              : QStringLiteral("Enter your Mac login password once; future mounts will support Touch ID:");
    else
        informative = chinese ? QStringLiteral("請輸入您的 Mac 開機登入密碼以啟用外接硬碟完整讀寫：")
                              : QStringLiteral("Please enter your Mac login password to enable full NTFS Read/Write:");
    // Designated initializers must follow the order in which the struct declares its fields, so a
    // new text has to go in at its declared place.
    return {
        .messageText = chinese ? QStringLiteral("Brindleaf 需要管理員權限以掛載可讀寫 NTFS")
                               : QStringLiteral("Brindleaf Requires Administrator Access"),
        .informativeText = informative,
        .okTitle = chinese ? QStringLiteral("確定") : QStringLiteral("OK"),
        .cancelTitle = cancelTitle(chinese),
        .placeholder = chinese ? QStringLiteral("Mac 登入密碼") : QStringLiteral("Password"),
    };
}

platform::BiometricPromptTexts adminTouchIDPromptTexts(AppLanguage language)
{
    const bool chinese = language == AppLanguage::zhHant;
    return {
        .reason = chinese ? QStringLiteral("驗證 Touch ID 以授權 Brindleaf 啟用外接硬碟 NTFS 讀寫")
                          : QStringLiteral("Authenticate with Touch ID to enable NTFS Read/Write in Brindleaf"),
        .cancelTitle = cancelTitle(chinese),
    };
}
