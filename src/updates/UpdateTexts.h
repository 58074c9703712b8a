#pragma once

#include "core/text/AppLanguage.h"

#include <QString>

// The messages the updater publishes, in the language set when its operation started.
namespace updateTexts {

QString checkFailed(AppLanguage language);       // transport failure of the feed request
QString releaseInfoUnavailable(AppLanguage language); // not 2xx, not a JSON object, no version
QString downloadFailed(AppLanguage language, const QString& reason);
QString downloadHttpFailed(AppLanguage language, int statusCode);
QString updateNotSigned(AppLanguage language);   // no signature or no key to check it with
QString updateSignatureInvalid(AppLanguage language);
QString noPrivateFolder(AppLanguage language);

} // namespace updateTexts
