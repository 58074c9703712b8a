/*
 * Builds the texts of the eject operations in English or Chinese, without any state of its own.
 * The question before an eject becomes an alert request, and the outcome becomes a Report, whose
 * toast and banner fields are filled together so that both tell the same story. Which wording is
 * used depends on the arguments: the clean flag, the number of removed files, or whether a
 * blocker's name is known. The demo texts at the end describe an invented process that holds the
 * demo drive.
 */
#include "monitor/EjectTexts.h"

#include "core/text/Pick.h"

namespace eject_texts {

// The flag alone selects the wording and ghostCount appears only in the clean variant, so the
// caller must not set the flag with a count of 0.
platform::AlertRequest confirmEjectAlert(AppLanguage language, const QString& name, bool cleanWording,
                                         qint64 ghostCount)
{
    const QString n = QString::number(ghostCount);
    // The order of the button titles is a contract: the ejecting button stays first to match
    // confirmEjectButton, which is 0, and Cancel follows.
    return {
        .style = platform::AlertStyle::informational,
        .messageText = pick(language, QStringLiteral("Eject \"") + name + QStringLiteral("\"?"),
                            QStringLiteral("確定要退出「") + name + QStringLiteral("」嗎？")),
        .informativeText =
            cleanWording
                ? pick(language, n + QStringLiteral(" hidden Mac files will be removed before safely ejecting."),
                       QStringLiteral("退出前將自動清除 ") + n + QStringLiteral(" 個 Mac 隱藏殘留檔，完成後即可安全拔除。"))
                : pick(language, QStringLiteral("This external drive will be safely unmounted so you can unplug it."),
                       QStringLiteral("將安全卸載此外接磁碟，完成後即可放心拔除。")),
        .buttonTitles = {cleanWording ? pick(language, QStringLiteral("Clean & Eject"), QStringLiteral("清理並退出"))
                                      : pick(language, QStringLiteral("Eject"), QStringLiteral("確認退出")),
                         pick(language, QStringLiteral("Cancel"), QStringLiteral("取消"))},
    };
}

Report successReport(AppLanguage language, const QString& name, qint64 cleanedCount)
{
    const QString title = pick(language, QStringLiteral("Safe to Remove \"") + name + QLatin1Char('"'),
                               QStringLiteral("可安全拔除「") + name + QStringLiteral("」"));
    // With nothing removed, the report does not mention cleaning at all. A count of 0 gives
    // "safely ejected", a count of 4 gives "Auto-cleaned 4 ghost files and safely ejected" before
    // the name.
    if (cleanedCount < 1) {
        return {
            .toast = pick(language, QLatin1Char('"') + name + QStringLiteral("\" safely ejected"),
                          QStringLiteral("「") + name + QStringLiteral("」已安全退出，現在可以放心拔除")),
            .eventLabel = pick(language, QStringLiteral("Safely Ejected"), QStringLiteral("已安全退出")),
            .title = title,
            .subtitle = pick(language, QStringLiteral("You can safely unplug this drive now"),
                             QStringLiteral("現在可以放心拔除外接裝置")),
        };
    }
    const QString n = QString::number(cleanedCount);
    return {
        .toast = pick(language,
                      QStringLiteral("Auto-cleaned ") + n + QStringLiteral(" ghost files and safely ejected \"") + name
                          + QLatin1Char('"'),
                      QStringLiteral("已自動清除 ") + n + QStringLiteral(" 個隱藏垃圾檔並安全退出「") + name
                          + QStringLiteral("」")),
        .eventLabel = pick(language, QStringLiteral("Clean Eject Completed"), QStringLiteral("已純淨安全退出")),
        .title = title,
        .subtitle = pick(language, QStringLiteral("Cleaned ") + n + QStringLiteral(" hidden ghost files"),
                         QStringLiteral("已淨化 ") + n + QStringLiteral(" 個 Mac 隱藏垃圾檔")),
    };
}

Report failureReport(AppLanguage language, const QString& name, const std::optional<QString>& blockerName)
{
    // Built once and used twice, as the toast and as the banner's subtitle. With the blocker
    // "Preview" the English text for a drive "USB" is: "USB" is in use by Preview. Without a name
    // it asks the user to close open files.
    const QString toast =
        blockerName ? pick(language, QLatin1Char('"') + name + QStringLiteral("\" is in use by ") + *blockerName,
                           QStringLiteral("「") + name + QStringLiteral("」正被「") + *blockerName
                               + QStringLiteral("」使用中，無法退出"))
                    : pick(language, QLatin1Char('"') + name + QStringLiteral("\" is busy. Close open files and try again."),
                           QStringLiteral("「") + name + QStringLiteral("」目前忙碌中，請關閉開啟中的檔案後再試"));
    // The title is the bare volume name, since the subtitle already carries the full explanation.
    return {
        .toast = toast,
        .eventLabel = pick(language, QStringLiteral("Eject Incomplete"), QStringLiteral("退出未完成")),
        .title = name,
        .subtitle = toast,
    };
}

QString forceReleaseToast(AppLanguage language, const QString& appName, const QString& name)
{
    // Names the ended application first and the volume second, the reverse of the Report
    // functions' habit of naming only the volume; swapped arguments would compile unnoticed, as
    // both are strings.
    return pick(language,
                QStringLiteral("Closed \"") + appName + QStringLiteral("\" and safely ejected \"") + name + QLatin1Char('"'),
                QStringLiteral("已關閉「") + appName + QStringLiteral("」並安全退出「") + name + QStringLiteral("」"));
}

QString demoBusyToast(AppLanguage language)
{
    return pick(language, QStringLiteral("Volume is in use by Preview. Click Force Release to eject safely."),
                QStringLiteral("偵測到「預覽程式」正在使用此硬碟，請點擊強制釋放並退出"));
}

// The process id is made up and must not reach real process handling; the demo branch of
// forceReleaseAndEject only waits and never passes it on. The file path is placed under the mount
// point, or starts at "/DCIM" when there is none.
BlockingProcessInfo demoBlocker(AppLanguage language, const std::optional<QString>& mountPoint)
{
    return {
        .pid = 4821,
        .appName = pick(language, QStringLiteral("Preview"), QStringLiteral("預覽程式 (Preview)")),
        .openFilePath = mountPoint.value_or(QString()) + QStringLiteral("/DCIM/100MEDIA/DSC09481.RAW"),
        .bundleIdentifier = QStringLiteral("com.apple.Preview"),
    };
}

} // namespace eject_texts
