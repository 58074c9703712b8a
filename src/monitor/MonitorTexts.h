#pragma once

#include "core/text/AppLanguage.h"

#include <QString>

// The texts of the monitor's own work (the refresh, the stale-mount clean-up), in the two
// languages of the application. The operations' texts are in EjectTexts, ReadWriteTexts
// and DriveToolTexts.
namespace monitor_texts {

// The toast after a refresh, with the number of external drives found.
QString drivesRefreshed(AppLanguage language, qsizetype externalCount);

// The banner when the device under an engine mount disappeared and the mount was cleaned up.
struct StaleMountBanner {
    QString eventLabel;
    QString title;
    QString subtitle;
};
StaleMountBanner staleMountCleaned(AppLanguage language, const QString& volumeName);

} // namespace monitor_texts
