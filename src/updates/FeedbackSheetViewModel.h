#pragma once

#include "core/text/AppLanguage.h"
#include "updates/FeedbackCategory.h"

#include <QString>
#include <QStringList>

#include <optional>

// Everything the issue-report sheet shows for the form's state and the language.
struct FeedbackSheetViewModel {
    QString title;
    bool showsThankYou = false;
    // The form.
    QString categoryLabel;
    QStringList categoryTitles; // in the order of allFeedbackCategories
    int selectedCategory = 0;
    QString descriptionLabel;
    QString diagnosticsTitle;
    QString diagnosticsDetail;
    bool includeDiagnostics = true;
    std::optional<QString> errorText; // shown verbatim, as plain text
    QString cancelTitle;
    QString submitTitle;
    bool isSubmitEnabled = true;
    bool showsSpinner = false;
    // The thank-you panel.
    QString thankYouTitle;
    QString thankYouText;
    QString doneTitle;

    struct State {
        FeedbackCategory category = FeedbackCategory::crashEject;
        bool includeDiagnostics = true;
        bool isSubmitting = false;
        std::optional<QString> errorMessage;
        std::optional<QString> submittedReportID;
    };
    static FeedbackSheetViewModel make(const State& state, AppLanguage language);
};
