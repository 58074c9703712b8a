/*
 * Declares the user-facing messages for feedback that is rejected or cannot be delivered, by
 * language.
 */
#pragma once

#include "core/text/AppLanguage.h"

#include <QString>

namespace feedbackTexts {

QString descriptionTooShort(AppLanguage language);
QString tooManyReports(AppLanguage language);
QString submissionFailed(AppLanguage language);
QString serverUnreachable(AppLanguage language);

} // namespace feedbackTexts
