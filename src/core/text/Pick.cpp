#include "core/text/Pick.h"

QString pick(AppLanguage language, QStringView english, QStringView chinese)
{
    return (language == AppLanguage::zhHant ? chinese : english).toString();
}
