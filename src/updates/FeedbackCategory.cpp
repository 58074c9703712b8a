/*
 * Turns an issue category into the fixed string a report carries and into a Chinese or English
 * title, and finds the category again from its string. The reverse lookup runs the forward one
 * over allFeedbackCategories, so the strings are written down once.
 */
#include "updates/FeedbackCategory.h"

QString rawValue(FeedbackCategory category)
{
    switch (category) {
    case FeedbackCategory::crashEject: return QStringLiteral("crash_eject");
    case FeedbackCategory::ntfsRW: return QStringLiteral("ntfs_rw");
    case FeedbackCategory::uiLocale: return QStringLiteral("ui_locale");
    case FeedbackCategory::featureRequest: return QStringLiteral("feature_request");
    }
    // Reached only by a value outside the four enumerators. With no default case, a compiler can
    // warn when a new one is left out.
    return {};
}

std::optional<FeedbackCategory> feedbackCategoryFromRawValue(const QString& raw)
{
    // The match is exact, case included: "ntfs_rw" finds ntfsRW, "NTFS_RW" finds nothing.
    for (FeedbackCategory category : allFeedbackCategories)
        if (rawValue(category) == raw)
            return category;
    return std::nullopt;
}

QString title(FeedbackCategory category, bool isZh)
{
    switch (category) {
    case FeedbackCategory::crashEject: return isZh ? QStringLiteral("閃退／無法退出") : QStringLiteral("Crash / Eject Issue");
    case FeedbackCategory::ntfsRW: return isZh ? QStringLiteral("NTFS 讀寫問題") : QStringLiteral("NTFS Read/Write");
    case FeedbackCategory::uiLocale: return isZh ? QStringLiteral("介面／語系問題") : QStringLiteral("UI / Language");
    case FeedbackCategory::featureRequest: return isZh ? QStringLiteral("功能建議") : QStringLiteral("Feature Request");
    }
    return {};
}
