#pragma once

#include "core/text/AppLanguage.h"

#include <QStringList>
#include <QVariant>

// The language rule every text of the system follows: the stored "bf.language" when it
// names one of the two languages, otherwise Traditional Chinese for any Chinese system
// language (Simplified included) and English for everything else.
AppLanguage resolveAppLanguage(const QVariant& storedLanguage, const QStringList& preferredLanguages);

// The rule applied to the current user defaults; safe from any thread, for code that
// cannot ask the settings object on the GUI thread.
AppLanguage storedAppLanguage();


