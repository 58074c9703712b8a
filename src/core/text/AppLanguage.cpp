/*
 * Maps a language to its stored code, display name and short badge, and finds it again from the
 * code by comparing with rawValue().
 */
#include "core/text/AppLanguage.h"

QString rawValue(AppLanguage language)
{
    return language == AppLanguage::zhHant ? QStringLiteral("zh-Hant") : QStringLiteral("en");
}

std::optional<AppLanguage> appLanguageFromRawValue(const QString& raw)
{
    for (auto language : allAppLanguages)
        if (rawValue(language) == raw)
            return language;
    // An unknown or empty code matches nothing.
    return std::nullopt;
}

QString displayName(AppLanguage language)
{
    return language == AppLanguage::zhHant ? QStringLiteral("繁體中文") : QStringLiteral("English");
}

QString shortBadge(AppLanguage language)
{
    return language == AppLanguage::zhHant ? QStringLiteral("中") : QStringLiteral("EN");
}
