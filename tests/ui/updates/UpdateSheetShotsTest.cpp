/*
 * Shows the update sheet in each status and language for pictures, then clicks through a live
 * sheet. Statuses are set directly on the shared UpdateService, so nothing is checked or
 * downloaded. The status must be in place before the dialog is built over the service. Links that
 * the sheet opens end up in the fake host, where the test reads them.
 */
#include "SheetShotsFixture.h"

#include "updates/UpdateSheetDialog.h"
#include "updates/UpdateTexts.h"

#include <QPushButton>
#include <QTest>

namespace {

// Only the notes differ between releases, and an empty string makes the case without notes.
AppReleaseInfo release(QString notes)
{
    return {QStringLiteral("1.5.0"), QStringLiteral("v1.5.0"), std::move(notes),
            QUrl(QStringLiteral("https://127.0.0.1:1/Brindleaf-1.5.0.sqfs")), QUrl(QStringLiteral("https://127.0.0.1:1/releases/1.5.0")),
            std::nullopt, QByteArray(64, 's')};
}

// Fourteen lines joined without a final line break. The <b> tags and the & let the picture show
// how the sheet treats such characters.
QString longNotes()
{
    QStringList lines;
    for (int i = 1; i <= 14; ++i)
        lines << QStringLiteral("• Change %1: ejects now wait for <b>busy</b> drives & report the process holding them.").arg(i);
    return lines.join(QLatin1Char('\n'));
}

class UpdateSheetShotsTest : public SheetShotsFixture {};

} // namespace

TEST_F(UpdateSheetShotsTest, EveryStatusInBothLanguages)
{
    const struct {
        const char* name;
        UpdateStatus status;
    } statuses[] = {
        {"checking", UpdateStatus::checking()},
        {"up-to-date", UpdateStatus::upToDate()},
        {"available", UpdateStatus::available(release(QStringLiteral("Faster ejects.\nFixes for exFAT drives.")))},
        {"available-long-notes", UpdateStatus::available(release(longNotes()))},
        {"available-no-notes", UpdateStatus::available(release({}))},
        {"downloading", UpdateStatus::downloading(0.42)},
        {"installing", UpdateStatus::installing()},
        {"error", UpdateStatus::error(updateTexts::checkFailed(AppLanguage::english))},
        {"error-unsigned", UpdateStatus::error(updateTexts::updateSignatureInvalid(AppLanguage::english),
                                               QUrl(QStringLiteral("https://127.0.0.1:1/releases/1.5.0")))},
    };
    for (AppLanguage language : {AppLanguage::english, AppLanguage::zhHant}) {
        AppSettings::shared().setLanguage(language);
        for (const auto& s : statuses) {
            SCOPED_TRACE(s.name);
            UpdateStatus status = s.status;
            // An error status carries finished text, and the table holds it in English, so it is
            // replaced for Chinese. The release page tells the two errors apart: "error-unsigned"
            // has one and gets the signature text, "error" has none and gets the failed check.
            if (language == AppLanguage::zhHant && status.kind() == UpdateStatus::Kind::error)
                status = UpdateStatus::error(s.status.releasePage() ? updateTexts::updateSignatureInvalid(language)
                                                                    : updateTexts::checkFailed(language),
                                             s.status.releasePage());
            UpdateService::shared().setStatusForTesting(status);
            UpdateSheetDialog sheet(UpdateService::shared(), AppSettings::shared());
            shoot(sheet, QStringLiteral("update-%1-%2").arg(QString::fromUtf8(s.name), rawValue(language)));
            EXPECT_EQ(sheet.width(), 460);
            // Installing is the one status in which the sheet offers no close button.
            EXPECT_EQ(sheet.closeButton()->isVisible(), status.kind() != UpdateStatus::Kind::installing);
        }
    }
}

TEST_F(UpdateSheetShotsTest, ButtonsDoWhatTheySay)
{
    UpdateService& updater = UpdateService::shared();
    const AppReleaseInfo r = release(QStringLiteral("Notes"));
    updater.setStatusForTesting(UpdateStatus::available(r));
    updater.setIsShowingUpdateSheet(true);
    UpdateSheetDialog sheet(updater, AppSettings::shared());
    sheet.show();
    QList<QPushButton*> buttons = sheet.footerButtons();
    // The buttons are used by index from here on, so a wrong count must end the test.
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("Open in Browser"));
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    // The fake host records the page instead of opening a browser, and the sheet stays open.
    EXPECT_EQ(host->openedUrls, (QList<QUrl>{r.htmlURL}));
    EXPECT_TRUE(updater.isShowingUpdateSheet());
    // Escape and Return do nothing on this sheet.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_TRUE(updater.isShowingUpdateSheet());
    EXPECT_TRUE(sheet.isVisible());
    // Asked for again, since pointers from the first list would dangle if the sheet had rebuilt
    // its footer.
    QTest::mouseClick(sheet.footerButtons()[1], Qt::LeftButton); // Later
    EXPECT_FALSE(updater.isShowingUpdateSheet());
    EXPECT_FALSE(sheet.isVisible());
    // Later only closes the sheet; the update stays on offer.
    EXPECT_EQ(updater.status(), UpdateStatus::available(r));

    // The language switches the open sheet at once.
    updater.setIsShowingUpdateSheet(true);
    sheet.show();
    AppSettings::shared().setLanguage(AppLanguage::zhHant);
    // No events are processed in between, so the new text must be in place by the time
    // setLanguage() returns.
    EXPECT_EQ(sheet.footerButtons()[2]->text(), QStringLiteral("立即更新並重新啟動"));
}
