/*
 * Picks the interface language from a valid stored choice or else from the system's preferred
 * languages, and applies that rule to the live platform values.
 */
#include "core/settings/LanguageResolution.h"

#include "platform/PreferredLanguages.h"
#include "core/settings/SettingsKeys.h"
#include "platform/UserDefaults.h"

AppLanguage resolveAppLanguage(const QVariant& storedLanguage, const QStringList& preferredLanguages)
{
    if (storedLanguage.typeId() == QMetaType::QString)
        if (auto language = appLanguageFromRawValue(storedLanguage.toString()))
            return *language;
    // Only the first entry counts: {"fr", "zh-Hans"} gives English. Lower-casing lets "ZH-TW"
    // match too.
    const QString first = preferredLanguages.isEmpty() ? QString() : preferredLanguages.first().toLower();
    return first.startsWith(QLatin1String("zh")) ? AppLanguage::zhHant : AppLanguage::english;
}

AppLanguage storedAppLanguage()
{
    return resolveAppLanguage(platform::UserDefaults::shared()->object(QLatin1String(SettingsKeys::language)),
                              platform::PreferredLanguages::shared()->preferredLanguages());
}
