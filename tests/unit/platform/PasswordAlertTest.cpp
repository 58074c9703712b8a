/*
 * Drives the password alert the way a user would and checks the text it returns. Running the alert
 * blocks in its own event loop, so a test first arranges the answer with answerAlertWhenShown and
 * only then opens the alert. The arranged callback types into the field and presses a button or
 * key, which ends the blocking call. The last test asks from a worker thread while the main thread
 * keeps processing events.
 */
#include "platform/linux/MessageBoxPasswordPrompt.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <functional>

namespace {

const platform::PasswordAlertTexts kTexts{
    .messageText = QStringLiteral("Brindleaf Requires Administrator Access"),
    .informativeText = QStringLiteral("Please enter your Mac login password to enable full NTFS Read/Write:"),
    .okTitle = QStringLiteral("OK"),
    .cancelTitle = QStringLiteral("Cancel"),
    .placeholder = QStringLiteral("Password"),
};

// Waits on the GUI thread for the modal alert to come up, then lets `act` answer it.
void answerAlertWhenShown(std::function<void(QMessageBox&)> act)
{
    // The timer fires inside the alert's own event loop, which is why this must be called before
    // the alert runs. It stops and deletes itself once the alert is found. Whatever `act` captures
    // by reference has to live until then.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!alert || !alert->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        // One more turn so the alert's own first-show work (the focus hand-over) is done.
        QTimer::singleShot(0, alert, [alert, act] { act(*alert); });
    });
    poll->start();
}

QLineEdit* fieldOf(QMessageBox& alert)
{
    return alert.findChild<QLineEdit*>(QStringLiteral("passwordField"));
}

// Finds the button by object name, which must exist, as the result is used unchecked.
void press(QMessageBox& alert, const char* buttonName)
{
    alert.findChild<QPushButton*>(QLatin1String(buttonName))->click();
}

} // namespace

TEST(PasswordAlert, ShowsTheTextsAndAPasswordFieldAboveTheButtons)
{
    const auto alert = platform::buildPasswordAlert(kTexts);
    EXPECT_EQ(alert->icon(), QMessageBox::Information);
    EXPECT_EQ(alert->text(), kTexts.messageText);
    EXPECT_EQ(alert->informativeText(), kTexts.informativeText);
    auto* ok = alert->findChild<QPushButton*>(QStringLiteral("okButton"));
    auto* cancel = alert->findChild<QPushButton*>(QStringLiteral("cancelButton"));
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(alert->defaultButton(), ok);

    QLineEdit* field = fieldOf(*alert);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Password"));
    EXPECT_EQ(field->size(), QSize(260, 24));

    alert->show();
    // Positions are settled only after the alert has been shown and laid out.
    QApplication::processEvents();
    // This is the object name Qt itself gives the label inside a QMessageBox.
    auto* informative = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    auto* buttons = alert->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(informative && buttons);
    EXPECT_TRUE(field->isVisible());
    EXPECT_GE(field->geometry().top(), informative->geometry().bottom());
    EXPECT_LE(field->geometry().bottom(), buttons->geometry().top());
    alert->hide();
}

// An expected nullopt means the alert was dismissed, while an empty string means it was confirmed
// with nothing typed.
struct AnswerCase {
    const char* name;
    QString typed;
    const char* finish; // "ok", "cancel", "escape", "enter"
    std::optional<QString> expected;
};

// GoogleTest calls this to print a parameter, so a failure shows the case's name and not its raw
// bytes.
void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores,
// as in "empty_ok".
std::string answerCaseName(const ::testing::TestParamInfo<AnswerCase>& testCase)
{
    return testCase.param.name;
}

class PasswordAlertAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(PasswordAlertAnswer, GivesTheTypedTextOnlyWhenConfirmed)
{
    const AnswerCase& c = GetParam();
    const auto alert = platform::buildPasswordAlert(kTexts);
    bool fieldHadFocus = false;
    answerAlertWhenShown([&](QMessageBox& shown) {
        QLineEdit* field = fieldOf(shown);
        // Read before any typing, because the key events are sent straight to the field and would
        // arrive even without focus.
        fieldHadFocus = shown.focusWidget() == field;
        QTest::keyClicks(field, c.typed);
        const QString finish = QLatin1String(c.finish);
        if (finish == QLatin1String("ok"))
            press(shown, "okButton");
        else if (finish == QLatin1String("cancel"))
            press(shown, "cancelButton");
        else if (finish == QLatin1String("escape"))
            QTest::keyClick(field, Qt::Key_Escape);
        else
            QTest::keyClick(field, Qt::Key_Return);
    });

    // Returns only after the callback has answered, so fieldHadFocus is set by the next line.
    EXPECT_EQ(platform::runPasswordAlert(*alert), c.expected);
    EXPECT_TRUE(fieldHadFocus);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordAlertAnswer,
    ::testing::Values(AnswerCase{"ok", QStringLiteral("s3cret w0rd!"), "ok", QStringLiteral("s3cret w0rd!")},
                      AnswerCase{"enter", QStringLiteral("x"), "enter", QStringLiteral("x")},
                      AnswerCase{"empty_ok", QString(), "ok", QString()},
                      AnswerCase{"cancel", QStringLiteral("typed"), "cancel", std::nullopt},
                      AnswerCase{"escape", QStringLiteral("typed"), "escape", std::nullopt}),
    answerCaseName);

// A worker thread asks; the alert must come up on the GUI thread and the answer go back.
TEST(PasswordAlert, AWorkerThreadWaitsForTheAlertOnTheGuiThread)
{
    // Removes any installed prompt, so that shared() gives the system one.
    platform::PasswordPrompt::install(nullptr);
    const auto prompt = platform::PasswordPrompt::shared();
    QThread* alertThread = nullptr;
    answerAlertWhenShown([&](QMessageBox& shown) {
        alertThread = shown.thread();
        QTest::keyClicks(fieldOf(shown), QStringLiteral("from the gui"));
        press(shown, "okButton");
    });

    auto future = QtConcurrent::run([prompt] { return prompt->askForPassword(kTexts); });
    QElapsedTimer clock;
    clock.start();
    // The worker waits for an alert that only this thread can show. Blocking on the future here
    // would leave both waiting, so events are processed for up to 10 seconds.
    while (!future.isFinished() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    // Checked first, because result() would block if the worker were still waiting.
    ASSERT_TRUE(future.isFinished());
    EXPECT_EQ(future.result(), QStringLiteral("from the gui"));
    EXPECT_EQ(alertThread, QCoreApplication::instance()->thread());
}
