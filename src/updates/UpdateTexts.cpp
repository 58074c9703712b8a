/*
 * Builds the updater's failure messages as finished text in the language passed in. Nothing is
 * cached, so a message already made does not follow a later language change.
 */
#include "updates/UpdateTexts.h"

#include "core/text/Pick.h"

namespace updateTexts {

QString checkFailed(AppLanguage language)
{
    return pick(language, "Update check failed. Please check your internet connection.",
                "連線檢查更新失敗，請確認網路狀態。");
}

QString releaseInfoUnavailable(AppLanguage language)
{
    return pick(language, "Could not fetch release info.", "無法讀取最新版本資訊，請稍後再試。");
}

QString downloadFailed(AppLanguage language, const QString& reason)
{
    // The reason is appended untranslated and unpunctuated, so callers supply it in the same
    // language with its own full stop.
    return pick(language, "Failed to download update: ", "下載更新失敗：") + reason;
}

QString downloadHttpFailed(AppLanguage language, int statusCode)
{
    // The code sits inside the sentence, hence a placeholder: 404 gives "Download failed (HTTP
    // 404)."
    return language == AppLanguage::zhHant
        ? QStringLiteral("下載安裝檔失敗（HTTP %1）。").arg(statusCode)
        : QStringLiteral("Download failed (HTTP %1).").arg(statusCode);
}

QString updateNotSigned(AppLanguage language)
{
    return pick(language,
                "This update carries no signature that Brindleaf can check, so it was not installed. "
                "You can get it from the release page.",
                "此更新沒有可供 Brindleaf 驗證的簽章，因此未安裝。您可以從版本頁面下載。");
}

QString updateSignatureInvalid(AppLanguage language)
{
    // The text says the file is already deleted, so it belongs after the deletion.
    return pick(language,
                "The downloaded update failed its signature check and was deleted without installing. "
                "You can get it from the release page.",
                "下載的更新未通過簽章驗證，已刪除且未安裝。您可以從版本頁面下載。");
}

QString noPrivateFolder(AppLanguage language)
{
    // Nested as a reason, giving "Failed to download update: no private folder for the download
    // could be made."
    return downloadFailed(language, pick(language, "no private folder for the download could be made.",
                                         "無法建立僅限本人存取的下載資料夾。"));
}

} // namespace updateTexts
