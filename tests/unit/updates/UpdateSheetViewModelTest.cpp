/*
 * Checks how update and feedback states become the texts, buttons and flags that the two sheets
 * show. The view models are built by static make functions from a state and a language, so no
 * window or service is needed. The tests build a state, call make and compare the fields. English
 * covers the full range of update states, while Chinese is checked on selected texts.
 */
#include "updates/FeedbackSheetViewModel.h"
#include "updates/UpdateSheetViewModel.h"

#include "support/QStringPrinting.h"

#include <gtest/gtest.h>

namespace {

using Action = UpdateSheetViewModel::Action;
using Content = UpdateSheetViewModel::Content;

// Notes are the only part that varies. The page address is always set, which is why the available
// state has a page button.
AppReleaseInfo release(QString notes = {})
{
    return {QStringLiteral("2.0.0"), QStringLiteral("v2.0.0"), std::move(notes), QUrl(QStringLiteral("https://h.invalid/a.sqfs")),
            QUrl(QStringLiteral("https://h.invalid/r")), std::nullopt, {}};
}

// Reduces the buttons to their actions in display order, so that one comparison covers number,
// kind and order.
QList<Action> actions(const UpdateSheetViewModel& model)
{
    QList<Action> list;
    for (const auto& button : model.buttons)
        list.append(button.action);
    return list;
}

} // namespace

TEST(UpdateSheetViewModelTest, EachStatus)
{
    // Idle looks the same as checking. Installing is the one state with neither buttons nor a
    // close box, so the sheet cannot be dismissed during it. An error has a page button only if it
    // came with an address, and its message reaches the headline with its markup characters
    // unchanged.
    struct Case {
        UpdateStatus status;
        Content content;
        const char* headline;
        QList<Action> buttons;
        bool close;
        bool page;
    } cases[] = {
        {UpdateStatus::idle(), Content::checking, "Checking for updates...", {Action::done}, true, false},
        {UpdateStatus::checking(), Content::checking, "Checking for updates...", {Action::done}, true, false},
        {UpdateStatus::upToDate(), Content::upToDate, "You're up to date", {Action::done}, true, false},
        {UpdateStatus::available(release()), Content::available, "New Version Available: v2.0.0", {Action::later, Action::install}, true, true},
        {UpdateStatus::downloading(0.5), Content::downloading, "Downloading update...", {}, true, false},
        {UpdateStatus::installing(), Content::installing, "Installing update and relaunching Brindleaf...", {}, false, false},
        {UpdateStatus::error(QStringLiteral("<b>boom</b>")), Content::error, "<b>boom</b>", {Action::close, Action::retry}, true, false},
        {UpdateStatus::error(QStringLiteral("bad"), QUrl(QStringLiteral("https://h.invalid/r"))), Content::error, "bad",
         {Action::close, Action::retry}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headline);
        const auto model = UpdateSheetViewModel::make(c.status, QStringLiteral("1.2.3"), AppLanguage::english);
        EXPECT_EQ(model.content, c.content);
        EXPECT_EQ(model.headline, QString::fromUtf8(c.headline));
        EXPECT_EQ(actions(model), c.buttons);
        EXPECT_EQ(model.showsCloseButton, c.close);
        EXPECT_EQ(model.pageButton.has_value(), c.page);
        EXPECT_EQ(model.versionLine, QStringLiteral("Current version: v1.2.3"));
    }
}

TEST(UpdateSheetViewModelTest, PercentageTruncates)
{
    // 0.999 is 99.9 percent and must show as 99%, because rounding would claim 100% before the
    // download is complete. Only the first element names std::pair; the others take their type
    // from it.
    for (const auto& [progress, text] : {std::pair{0.05, "5%"}, {0.999, "99%"}, {1.0, "100%"}, {0.0, "0%"}}) {
        const auto model = UpdateSheetViewModel::make(UpdateStatus::downloading(progress), {}, AppLanguage::english);
        EXPECT_EQ(model.percentage, QString::fromUtf8(text));
        // Exact comparison of floating-point values works here because the progress is passed
        // through without arithmetic.
        EXPECT_EQ(model.progress, progress);
    }
}

TEST(UpdateSheetViewModelTest, ChineseTextsAndNotes)
{
    const auto model = UpdateSheetViewModel::make(UpdateStatus::available(release(QStringLiteral("修正"))), QStringLiteral("1.0"),
                                                  AppLanguage::zhHant);
    EXPECT_EQ(model.title, QStringLiteral("Brindleaf 軟體更新"));
    EXPECT_EQ(model.versionLine, QStringLiteral("目前版本：v1.0"));
    EXPECT_EQ(model.headline, QStringLiteral("發現新版本 v2.0.0"));
    EXPECT_EQ(model.releaseNotes, QStringLiteral("修正"));
    // Index 1 is the install button, since the later button comes first in the available state.
    EXPECT_EQ(model.buttons[1].title, QStringLiteral("立即更新並重新啟動"));
    EXPECT_EQ(model.pageButton->title, QStringLiteral("在瀏覽器開啟"));
    const auto upToDate = UpdateSheetViewModel::make(UpdateStatus::upToDate(), QStringLiteral("1.0"), AppLanguage::zhHant);
    EXPECT_EQ(upToDate.detail, QStringLiteral("Brindleaf v1.0 已是最新版本。"));
}

TEST(FeedbackSheetViewModelTest, FormAndThankYou)
{
    FeedbackSheetViewModel::State state;
    state.category = FeedbackCategory::uiLocale;
    auto model = FeedbackSheetViewModel::make(state, AppLanguage::english);
    EXPECT_FALSE(model.showsThankYou);
    // The selection is an index into the category titles checked next: position 2 is "UI /
    // Language", the title for uiLocale.
    EXPECT_EQ(model.selectedCategory, 2);
    EXPECT_EQ(model.categoryTitles,
              (QStringList{"Crash / Eject Issue", "NTFS Read/Write", "UI / Language", "Feature Request"}));
    EXPECT_TRUE(model.isSubmitEnabled);
    EXPECT_FALSE(model.showsSpinner);

    // While a report is on its way the submit button is disabled, so the same report cannot be
    // sent twice from the form.
    state.isSubmitting = true;
    model = FeedbackSheetViewModel::make(state, AppLanguage::english);
    EXPECT_FALSE(model.isSubmitEnabled);
    EXPECT_TRUE(model.showsSpinner);

    // A report ID with no submission running switches the sheet to its thank-you text, which
    // quotes the ID after a #. The category titles are still filled in, now in the other language.
    state.isSubmitting = false;
    state.submittedReportID = QStringLiteral("3F2A9C1E");
    model = FeedbackSheetViewModel::make(state, AppLanguage::zhHant);
    EXPECT_TRUE(model.showsThankYou);
    EXPECT_EQ(model.thankYouText, QStringLiteral("我們已收到您的回報（編號 #3F2A9C1E），會盡快排查與處理。"));
    EXPECT_EQ(model.categoryTitles.first(), QStringLiteral("閃退／無法退出"));
}
