/*
 * Builds the sentences shown for the drive tools, each in English and Chinese, with pick choosing
 * by the language passed in. The functions keep no state: the caller hands over the language,
 * names, counts and finished size strings on every call. The failure texts of rename and format go
 * through withReason, which adds an explanation when there is one. Names are joined by
 * concatenation and not through numbered placeholders, so a "%1" inside a volume name stays as it
 * is.
 */
#include "monitor/DriveToolTexts.h"

#include "core/text/Pick.h"

namespace drive_tool_texts {

namespace {

// Puts the reason behind the text after a colon, full-width and without a space in Chinese. The
// reason is inserted in whatever language it arrives in; only the separator follows the language
// argument.
QString withReason(AppLanguage language, const QString& text, const std::optional<QString>& reason)
{
    // An empty reason counts as none, so the sentence does not end in a bare colon.
    if (!reason || reason->isEmpty())
        return text;
    return text + pick(language, QStringLiteral(": "), QStringLiteral("：")) + *reason;
}

} // namespace

QString ghostFilesCleaned(AppLanguage language, qint64 count, const QString& size)
{
    // QString::number groups no digits and ignores the locale: 12345 reads "12345" in both
    // languages.
    const QString n = QString::number(count);
    return pick(language, QStringLiteral("Cleaned ") + n + QStringLiteral(" Mac ghost files (") + size + QStringLiteral(" freed)"),
                QStringLiteral("已清除 ") + n + QStringLiteral(" 個 Mac 隱藏垃圾檔（釋放 ") + size + QStringLiteral("）"));
}

QString deepCleanReadOnly(AppLanguage language)
{
    return pick(language, QStringLiteral("This shared folder is read-only."),
                QStringLiteral("此共享資料夾為唯讀狀態，無法清理殘留檔"));
}

QString deepCleanPanelButton(AppLanguage language)
{
    return pick(language, QStringLiteral("Clean Folder"), QStringLiteral("開始清理"));
}

QString deepCleanPanelMessage(AppLanguage language)
{
    return pick(language, QStringLiteral("Choose a subfolder to deep-clean macOS junk files (.DS_Store / ._*)"),
                QStringLiteral("選擇要深度清理 Mac 殘留檔（.DS_Store / ._*）的子資料夾"));
}

QString deepCleanOutsideVolume(AppLanguage language, const QString& folder, const QString& volumeName)
{
    // The sentence states that nothing was cleaned, so it fits only a folder turned down before
    // the clean begins.
    return pick(language,
                QLatin1Char('"') + folder + QStringLiteral("\" is not a folder of \"") + volumeName
                    + QStringLiteral("\"; nothing was cleaned. Choose a folder on this drive."),
                QStringLiteral("「") + folder + QStringLiteral("」不是「") + volumeName
                    + QStringLiteral("」上的資料夾，未清理任何檔案，請選擇此磁碟上的資料夾"));
}

QString deepCleanFoundNothing(AppLanguage language, const QString& folder)
{
    // Claims that no junk was found, so it is the text for a count of zero; deepCleanRemoved is
    // the one that names a count.
    return pick(language, QLatin1Char('"') + folder + QStringLiteral("\" is clean — no macOS junk files found"),
                QStringLiteral("「") + folder + QStringLiteral("」相當乾淨，沒有偵測到 Mac 殘留檔"));
}

QString deepCleanRemoved(AppLanguage language, const QString& folder, qint64 count, const QString& size)
{
    const QString n = QString::number(count);
    // Each language gets its whole sentence because the order differs: English names the count
    // before the folder, Chinese the folder before the count.
    return pick(language,
                QStringLiteral("Cleaned ") + n + QStringLiteral(" macOS junk files from \"") + folder + QStringLiteral("\" (")
                    + size + QStringLiteral(" freed)"),
                QStringLiteral("已從「") + folder + QStringLiteral("」清除 ") + n + QStringLiteral(" 個 Mac 殘留檔（釋放 ") + size
                    + QStringLiteral("）"));
}

QString deepCleanBannerLabel(AppLanguage language)
{
    return pick(language, QStringLiteral("Deep Clean Completed"), QStringLiteral("深度清理完成"));
}

QString spotlightDisabled(AppLanguage language, const QString& name)
{
    return pick(language, QStringLiteral("Spotlight indexing disabled on \"") + name + QLatin1Char('"'),
                QStringLiteral("已禁止 Spotlight 索引「") + name + QStringLiteral("」"));
}

QString spotlightEnabled(AppLanguage language, const QString& name)
{
    return pick(language, QStringLiteral("Spotlight indexing enabled on \"") + name + QLatin1Char('"'),
                QStringLiteral("已恢復「") + name + QStringLiteral("」Spotlight 索引"));
}

QString spotlightChangeFailed(AppLanguage language, const QString& name)
{
    // One text serves both directions; it does not say whether indexing was being switched on or
    // off.
    return pick(language, QStringLiteral("Could not change Spotlight indexing on \"") + name + QLatin1Char('"'),
                QStringLiteral("無法變更「") + name + QStringLiteral("」的 Spotlight 索引設定"));
}

QString renamed(AppLanguage language, const QString& newName)
{
    return pick(language, QStringLiteral("Drive renamed to \"") + newName + QLatin1Char('"'),
                QStringLiteral("已將硬碟重新命名為「") + newName + QStringLiteral("」"));
}

QString renameFailed(AppLanguage language, const QString& name, const std::optional<QString>& reason)
{
    // The language is needed twice: pick chooses the sentence with it, and withReason chooses the
    // matching colon.
    return withReason(language,
                      pick(language, QStringLiteral("Could not rename \"") + name + QLatin1Char('"'),
                           QStringLiteral("無法重新命名「") + name + QStringLiteral("」")),
                      reason);
}

QString formatted(AppLanguage language, const QString& newName, const QString& format)
{
    return pick(language,
                QStringLiteral("Formatted \"") + newName + QStringLiteral("\" as ") + format
                    + QStringLiteral(" (Read/Write ready)"),
                QStringLiteral("已將「") + newName + QStringLiteral("」安全格式化為 ") + format + QStringLiteral(" 並啟用讀寫"));
}

QString formatFailed(AppLanguage language, const QString& name, const QString& format,
                     const std::optional<QString>& reason)
{
    // With "USB", "exFAT" and the reason "Disk is busy", the English text is: Could not format
    // "USB" as exFAT: Disk is busy.
    return withReason(language,
                      pick(language, QStringLiteral("Could not format \"") + name + QStringLiteral("\" as ") + format,
                           QStringLiteral("無法將「") + name + QStringLiteral("」格式化為 ") + format),
                      reason);
}

QString speedTestStarted(AppLanguage language, const QString& name)
{
    return pick(language, QStringLiteral("Benchmarking \"") + name + QStringLiteral("\" speed…"),
                QStringLiteral("正在測試「") + name + QStringLiteral("」讀寫速度…"));
}

} // namespace drive_tool_texts
