#pragma once

#include "core/text/AppLanguage.h"
#include "core/text/Pick.h"

#include <QString>

// The few console texts that are not catalogue entries come as an English and a Traditional
// Chinese pair, chosen where they are drawn.
inline QString pickText(AppLanguage language, const QString& en, const QString& zh)
{
    return pick(language, en, zh);
}
