#pragma once

#include "core/text/AppLanguage.h"

#include <QString>

#include <optional>

// Every text the drive tools show, in the two languages of the application. Sizes arrive
// already formatted; names are inserted as they are.
namespace drive_tool_texts {

QString ghostFilesCleaned(AppLanguage language, qint64 count, const QString& size);

QString deepCleanReadOnly(AppLanguage language);
QString deepCleanPanelButton(AppLanguage language);
QString deepCleanPanelMessage(AppLanguage language);
// The chosen folder is not a folder of the volume (elsewhere, or another mount below it).
QString deepCleanOutsideVolume(AppLanguage language, const QString& folder, const QString& volumeName);
QString deepCleanFoundNothing(AppLanguage language, const QString& folder);
QString deepCleanRemoved(AppLanguage language, const QString& folder, qint64 count, const QString& size);
QString deepCleanBannerLabel(AppLanguage language);

QString spotlightDisabled(AppLanguage language, const QString& name);
QString spotlightEnabled(AppLanguage language, const QString& name);
QString spotlightChangeFailed(AppLanguage language, const QString& name);

QString renamed(AppLanguage language, const QString& newName);
// With the service's own explanation where it gave one.
QString renameFailed(AppLanguage language, const QString& name, const std::optional<QString>& reason);

QString formatted(AppLanguage language, const QString& newName, const QString& format);
QString formatFailed(AppLanguage language, const QString& name, const QString& format,
                     const std::optional<QString>& reason);

QString speedTestStarted(AppLanguage language, const QString& name);

} // namespace drive_tool_texts
