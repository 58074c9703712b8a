#pragma once

#include "core/model/BlockingProcessInfo.h"
#include "core/text/AppLanguage.h"
#include "platform/ModalAlert.h"

#include <QString>

#include <optional>

// Every text the eject operations show, in the two languages of the application.
namespace eject_texts {

// What the user reads after an eject: the toast line, then the notch banner.
struct Report {
    QString toast;
    QString eventLabel;
    QString title;
    QString subtitle;
};

// The question before one volume is ejected. With the clean wording it names the count of
// leftover files that go first.
platform::AlertRequest confirmEjectAlert(AppLanguage language, const QString& name, bool cleanWording,
                                         qint64 ghostCount);
// Its first button ejects; the second cancels.
inline constexpr qsizetype confirmEjectButton = 0;

// cleanedCount leftover files were removed before the volume went.
Report successReport(AppLanguage language, const QString& name, qint64 cleanedCount);
// Nothing could unmount the volume; the blocker's app name when one was found.
Report failureReport(AppLanguage language, const QString& name, const std::optional<QString>& blockerName);

QString forceReleaseToast(AppLanguage language, const QString& appName, const QString& name);

// The demo drive that plays a busy volume.
inline const QString demoBusyVolumeID = QStringLiteral("demo-exfat-busy");
QString demoBusyToast(AppLanguage language);
BlockingProcessInfo demoBlocker(AppLanguage language, const std::optional<QString>& mountPoint);

} // namespace eject_texts
