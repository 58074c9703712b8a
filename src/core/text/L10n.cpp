/*
 * Generates the fixed-text members by including one shared list under different macro definitions,
 * first for the function bodies and then for the table of keys. A text added to that list
 * therefore appears in both.
 */
#include "core/text/L10n.h"

#include "core/text/Pick.h"

#include <array>

#define BRINDLEAF_L10N_TEXT(key, en, zh)                                                           \
    QString L10n::key() const                                                                      \
    {                                                                                              \
        return pick(lang, QStringLiteral(en), QStringLiteral(zh));                                       \
    }
#include "core/text/L10nPlainTexts.h"
#undef BRINDLEAF_L10N_TEXT

QString L10n::popoverOpenInFinder() const
{
    return menuOpenInFinder();
}

QString L10n::popoverCleanAndEject() const
{
    return menuEjectSelected();
}

std::span<const L10n::PlainEntry> L10n::plainEntries()
{
    // The two aliases are not in the shared list and are added by hand. The array is static, so
    // the returned span stays valid.
    static constexpr std::array entries{
#define BRINDLEAF_L10N_TEXT(key, en, zh) PlainEntry{#key, &L10n::key},
#include "core/text/L10nPlainTexts.h"
#undef BRINDLEAF_L10N_TEXT
        PlainEntry{"popoverOpenInFinder", &L10n::popoverOpenInFinder},
        PlainEntry{"popoverCleanAndEject", &L10n::popoverCleanAndEject},
    };
    return entries;
}
