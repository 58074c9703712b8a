#pragma once

#include "core/text/AppLanguage.h"

#include <QString>
#include <QStringView>

// The text of the language setting: Traditional Chinese for zhHant, English for anything
// else. Takes QString as well as u"" literals.
QString pick(AppLanguage language, QStringView english, QStringView chinese);
// The same for a pair of UTF-8 literals ("…", "…").
QString pick(AppLanguage language, const char* english, const char* chinese);
