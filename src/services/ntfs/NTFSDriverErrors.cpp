/*
 * Builds the errors the NTFS service returns, all under one domain, so callers tell them apart by
 * code. Texts are picked for the language passed in, and nothing here reads settings or runs a
 * tool.
 */
#include "services/ntfs/NTFSDriverErrors.h"

#include "core/text/Pick.h"

ServiceError ntfsEngineNotFoundError(AppLanguage language)
{
    return {.domain = ntfsDriverErrorDomain,
            .code = ntfsEngineNotFoundCode,
            .message = pick(language, u"Built-in ntfs-3g read/write engine not found", u"找不到內建 ntfs-3g 讀寫核心")};
}

ServiceError ntfsMountFailedError(const QString& privilegedLog, AppLanguage language)
{
    // The match is case-sensitive and looks anywhere in the log. An empty log falls through to the
    // password message.
    if (privilegedLog.contains(QLatin1String("Operation not permitted")))
        return {.domain = ntfsDriverErrorDomain,
                .code = ntfsFullDiskAccessCode,
                .message = pick(language,
                                u"Please enable Brindleaf in System Settings > Privacy & Security > Full Disk Access "
                                u"and restart Brindleaf.",
                                u"請於「系統設定 ➔ 隱私權與安全性 ➔ 完全取用磁碟」確認已開啟 Brindleaf 並重開本程式。")};
    return {.domain = ntfsDriverErrorDomain,
            .code = ntfsMountFailedCode,
            .message = pick(language, u"Please verify your Mac login password.", u"請確認輸入的 Mac 登入密碼正確。")};
}

ServiceError ntfsVolumeBusyError(const std::optional<BlockingProcessInfo>& blocker, AppLanguage language)
{
    QString text;
    // Without a blocker the text stays general, and blockingProcess is then empty as well.
    if (blocker)
        text = pick(language, u"\"%1\" is using this drive. Please close it and try again.",
                    u"「%1」正在使用此磁碟，請先關閉再試一次。")
                   .arg(blocker->appName);
    else
        text = pick(language, u"Another program is using this drive. Please close it and try again.",
                    u"其他程式正在使用此磁碟，請先關閉再試一次。");
    return {.domain = ntfsDriverErrorDomain, .code = ntfsVolumeBusyCode, .message = text, .blockingProcess = blocker};
}

ServiceError ntfsReadOnlySwitchError(int exitStatus)
{
    // The status itself becomes the code, so the -1 that runProcess returns for a tool that did
    // not start also arrives here. With no message set, the caller has only the number to go by.
    return {.domain = ntfsDriverErrorDomain, .code = exitStatus, .message = std::nullopt};
}
