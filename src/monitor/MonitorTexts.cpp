/*
 * Chooses the English or Chinese wording for the refresh toast and the stale-mount banner, and
 * fills in the count or name.
 */
#include "monitor/MonitorTexts.h"

#include "core/text/Pick.h"

namespace monitor_texts {

QString drivesRefreshed(AppLanguage language, qsizetype externalCount)
{
    // Zero has its own sentence; any other count, 1 included, goes into the shared "drive(s)"
    // form.
    if (externalCount == 0)
        return pick(language, u"Drives refreshed (no external drives)", u"已重新掃描磁碟（目前無外接裝置）");
    return pick(language, u"Drives refreshed (%1 external drive(s) found)", u"已重新掃描磁碟（偵測到 %1 個外接裝置）")
        .arg(externalCount);
}

StaleMountBanner staleMountCleaned(AppLanguage language, const QString& volumeName)
{
    return {.eventLabel = pick(language, u"Drive Disconnected", u"外接裝置已中斷連線"),
            .title = pick(language, u"\"%1\" Unplugged", u"「%1」已拔除").arg(volumeName),
            .subtitle = pick(language, u"Cleaned up stale mount point", u"已自動清理殘留掛載點")};
}

} // namespace monitor_texts
