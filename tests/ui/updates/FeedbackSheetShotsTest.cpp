/*
 * Puts the shared FeedbackService into chosen states, opens a dialog over it and checks the
 * controls, saving pictures along the way. The first test sets the outcomes directly and shoots
 * each one in both languages. The second types and clicks in a live sheet and reads the results
 * back from the service, which holds the form's contents.
 */
#include "SheetShotsFixture.h"

#include "updates/FeedbackSheetDialog.h"
#include "updates/FeedbackTexts.h"
#include "ui/Spinner.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

class FeedbackSheetShotsTest : public SheetShotsFixture {};

} // namespace

TEST_F(FeedbackSheetShotsTest, EveryStateInBothLanguages)
{
    FeedbackService& feedback = FeedbackService::shared();
    for (AppLanguage language : {AppLanguage::english, AppLanguage::zhHant}) {
        AppSettings::shared().setLanguage(language);
        // Built inside the language loop because the error texts depend on the language. Five
        // states in two languages give ten pictures.
        const struct {
            const char* name;
            bool submitting;
            std::optional<QString> error;
            std::optional<QString> id;
        } states[] = {
            {"form", false, std::nullopt, std::nullopt},
            {"too-short", false, feedbackTexts::descriptionTooShort(language), std::nullopt},
            {"sending", true, std::nullopt, std::nullopt},
            {"rate-limited", false, feedbackTexts::tooManyReports(language), std::nullopt},
            {"thank-you", false, std::nullopt, QStringLiteral("3F2A9C1E")},
        };
        for (const auto& s : states) {
            SCOPED_TRACE(s.name);
            // Both states with an error get the short "abc", which fits the "too short" message.
            feedback.setDescriptionText(QString::fromUtf8(s.error ? "abc" : "Ejecting my backup drive says it is busy."));
            feedback.setOutcomeForTesting(s.submitting, s.error, s.id);
            FeedbackSheetDialog sheet(feedback, AppSettings::shared(), *monitor);
            shoot(sheet, QStringLiteral("feedback-%1-%2").arg(QString::fromUtf8(s.name), rawValue(language)));
            EXPECT_EQ(sheet.width(), 480);
            EXPECT_EQ(sheet.submitButton()->isEnabled(), !s.submitting);
            // isVisible() is true only for a widget on screen, so this check relies on shoot()
            // having shown the sheet.
            EXPECT_EQ(sheet.spinner()->isVisible(), s.submitting && !s.id);
        }
    }
}

TEST_F(FeedbackSheetShotsTest, FormIsBoundAndReturnIsALineBreak)
{
    FeedbackService& feedback = FeedbackService::shared();
    feedback.openFeedbackSheet(monitor.get());
    FeedbackSheetDialog sheet(feedback, AppSettings::shared(), *monitor);
    sheet.show();
    QPlainTextEdit* editor = sheet.descriptionEditor();
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("abc"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("d"));
    // The text reaches the service with each edit, without a submit. Return added a line break and
    // left the sheet open.
    EXPECT_EQ(feedback.descriptionText(), QStringLiteral("abc\nd"));
    EXPECT_TRUE(sheet.isVisible());

    // Too short after trimming ("abc" and "d" are five characters, so empty the editor first).
    editor->setPlainText(QStringLiteral(" ab "));
    // Trimmed, " ab " is two characters long. The refusal comes within the click: the error is up,
    // and the button is on with no spinner.
    QTest::mouseClick(sheet.submitButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet.errorLabel()->isVisible());
    EXPECT_EQ(sheet.errorLabel()->text(), feedbackTexts::descriptionTooShort(AppLanguage::english));
    EXPECT_TRUE(sheet.submitButton()->isEnabled());
    EXPECT_FALSE(sheet.spinner()->isVisible());

    // Escape closes and clears the form; category and switch stay.
    feedback.setCategory(FeedbackCategory::uiLocale);
    // The failed submit left both a text and an error behind, so Escape has something to clear
    // here.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_FALSE(feedback.isShowingSheet());
    EXPECT_TRUE(feedback.descriptionText().isEmpty());
    EXPECT_FALSE(feedback.errorMessage());
    EXPECT_EQ(feedback.category(), FeedbackCategory::uiLocale);
}
