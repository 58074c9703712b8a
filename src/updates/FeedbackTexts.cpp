/*
 * Supplies the messages shown when feedback is rejected or cannot be sent, handing an English and
 * a Traditional Chinese wording to pick along with the language.
 */
#include "updates/FeedbackTexts.h"

#include "core/text/Pick.h"

namespace feedbackTexts {

QString descriptionTooShort(AppLanguage language)
{
    // The minimum of 4 is literal text in both wordings, so changing the limit means editing both.
    return pick(language, "Please describe your issue or suggestion (at least 4 characters).",
                "請至少輸入 4 個字說明您遇到的狀況或建議。");
}

QString tooManyReports(AppLanguage language)
{
    return pick(language, "Too many reports submitted recently. Please try again in 10 minutes.",
                "送出過於頻繁，請稍候 10 分鐘後再試。");
}

QString submissionFailed(AppLanguage language)
{
    return pick(language, "Submission failed. Please try again later.", "送出失敗，請稍後再試。");
}

QString serverUnreachable(AppLanguage language)
{
    return pick(language, "Unable to reach Quenlark server. Please check your connection.",
                "無法連線至 Quenlark 伺服器，請檢查網路狀態。");
}

} // namespace feedbackTexts
