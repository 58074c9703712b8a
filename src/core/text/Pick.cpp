/*
 * Selects one of two texts by language before converting, so just the chosen one becomes a
 * QString.
 */
#include "core/text/Pick.h"

QString pick(AppLanguage language, QStringView english, QStringView chinese)
{
    return (language == AppLanguage::zhHant ? chinese : english).toString();
}

QString pick(AppLanguage language, const char* english, const char* chinese)
{
    return QString::fromUtf8(language == AppLanguage::zhHant ? chinese : english);
}
