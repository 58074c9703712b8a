/*
 * Turns the form's state and a language into the texts and flags the sheet shows. The result
 * depends on the two arguments alone, and no widget or service is touched, so it can be tested
 * without a window.
 */
#include "updates/FeedbackSheetViewModel.h"

#include "core/text/Pick.h"

FeedbackSheetViewModel FeedbackSheetViewModel::make(const State& state, AppLanguage language)
{
    const bool zh = language == AppLanguage::zhHant;
    FeedbackSheetViewModel model;
    model.title = pick(language, "Report an Issue", "問題回報與建議");
    model.showsThankYou = state.submittedReportID.has_value();
    model.categoryLabel = pick(language, "Category", "問題類型");
    for (FeedbackCategory category : allFeedbackCategories) {
        // The size before the append is the index this title is about to get: for uiLocale two
        // titles are already in, so the selection is 2.
        if (category == state.category)
            model.selectedCategory = static_cast<int>(model.categoryTitles.size());
        // The leading :: is needed, as inside the struct title names the QString member and hides
        // the free function.
        model.categoryTitles.append(::title(category, zh));
    }
    model.descriptionLabel = pick(language, "Description & Steps", "問題說明或操作步驟");
    model.diagnosticsTitle = pick(language, "Include anonymous diagnostic info", "附帶匿名系統診斷資訊");
    model.diagnosticsDetail = pick(language,
                                   "App version, Linux distribution, and drive format only. Never includes volume "
                                   "names or file paths.",
                                   "僅包含版本、Linux 發行版與硬碟格式狀態，絕不含硬碟名稱或任何檔案路徑。");
    model.includeDiagnostics = state.includeDiagnostics;
    model.errorText = state.errorMessage;
    model.cancelTitle = pick(language, "Cancel", "取消");
    model.submitTitle = pick(language, "Submit Report", "送出回報");
    // A description that is too short does not disable the button; submit() answers it with an
    // error.
    model.isSubmitEnabled = !state.isSubmitting;
    model.showsSpinner = state.isSubmitting;
    model.thankYouTitle = pick(language, "Thank you for your feedback!", "感謝您的回報！");
    // Without a report number the text below has nothing after the "#", but showsThankYou is then
    // false and the panel stays hidden.
    const QString number = state.submittedReportID.value_or(QString());
    model.thankYouText = zh ? QStringLiteral("我們已收到您的回報（編號 #") + number + QStringLiteral("），會盡快排查與處理。")
                            : QStringLiteral("We received your report (#") + number
                                + QStringLiteral(") and will look into it shortly.");
    model.doneTitle = pick(language, "Done", "完成");
    return model;
}
