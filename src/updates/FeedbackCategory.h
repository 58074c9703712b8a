/*
 * Declares the issue categories and the conversions between them and text.
 */
#pragma once

#include <QString>

#include <array>
#include <optional>

enum class FeedbackCategory { crashEject, ntfsRW, uiLocale, featureRequest };

/* The form lists its entries in this order. A new enumerator has to be added here too, or the
   lookup and the form miss it. */
inline constexpr std::array<FeedbackCategory, 4> allFeedbackCategories{
    FeedbackCategory::crashEject, FeedbackCategory::ntfsRW, FeedbackCategory::uiLocale, FeedbackCategory::featureRequest};

QString rawValue(FeedbackCategory category);
std::optional<FeedbackCategory> feedbackCategoryFromRawValue(const QString& raw);
QString title(FeedbackCategory category, bool isZh);
