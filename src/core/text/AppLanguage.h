/*
 * Defines the two interface languages and their text forms.
 */
#pragma once

#include <QString>

#include <array>
#include <optional>

enum class AppLanguage { zhHant, english };

// appLanguageFromRawValue() searches this list, so a language missing here would not be
// recognised.
inline constexpr std::array<AppLanguage, 2> allAppLanguages{AppLanguage::zhHant, AppLanguage::english};

QString rawValue(AppLanguage language);
// Exact, case-sensitive match of "zh-Hant" or "en".
std::optional<AppLanguage> appLanguageFromRawValue(const QString& raw);
QString displayName(AppLanguage language);
QString shortBadge(AppLanguage language);
