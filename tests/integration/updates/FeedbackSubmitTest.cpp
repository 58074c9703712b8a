/*
 * Sends issue reports through the feedback service to a local HTTPS server and checks both ends:
 * the request that arrives and the state the service shows afterwards. The fixture starts the
 * server, installs a fake update host and points the shared service at the server before a test
 * sets the form fields. Sending is a coroutine, so the tests start it and run waitUntil until a
 * flag or the service's state says that it is over. Service, configuration and host are shared by
 * the whole process, so TearDown takes them back.
 */
#include "unit/monitor/MonitorFixture.h"

#include "updates/FeedbackService.h"
#include "updates/FeedbackTexts.h"

#include "platform/fake/FakeUpdateHost.h"
#include "support/LocalHttpsServer.h"
#include "support/QStringPrinting.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Parameters, not lambda captures: the coroutine outlives the expression that starts it.
QCoro::Task<void> submitAndRecord(FeedbackService* feedback, DiskMonitorService* monitor, bool* result, bool* done)
{
    // The flag is stored last because waiters poll done and read result as soon as it is true.
    auto submit = feedback->submit(*monitor);
    *result = co_await std::move(submit);
    *done = true;
}

// Issue reports against a local HTTPS endpoint, with the disk monitor on the fake platform.
class FeedbackSubmitTest : public MonitorFixture {
protected:
    void SetUp() override
    {
        MonitorFixture::SetUp();
        // The server has to run before the configuration below is filled, as the address and the
        // certificate are taken from it. When it cannot start, the test is skipped, and TearDown
        // still runs.
        if (!server.start())
            GTEST_SKIP() << server.error().toStdString();
        host = std::make_shared<platform::FakeUpdateHost>();
        // An application folder whose information names no version: the defaults apply.
        host->applicationFolder = appFolder.path() + QStringLiteral("/Brindleaf.app");
        QDir().mkpath(host->applicationFolder + QStringLiteral("/share/brindleaf"));
        QFile info(host->applicationFolder + QStringLiteral("/share/brindleaf/bundle-info.json"));
        info.open(QIODevice::WriteOnly);
        info.write("{}");
        info.close();
        platform::UpdateHost::install(host);
        configuration.endpointURL = server.url(QStringLiteral("/functions/v1/submit-bug-report"));
        configuration.publishableKey = "bl_publishable_TestKey0123456789abcdefghijkl";
        configuration.trustedCertificatesPem = server.trustedCertificatePem();
        // Two seconds is well below the 15 seconds that send() waits, so a request that times out
        // still ends as an outcome the test can check.
        configuration.requestTimeout = std::chrono::milliseconds(2000);
        // Drops a service left from before, so that the one used by the test starts with this
        // configuration.
        FeedbackService::resetSharedForTesting();
        FeedbackService::setConfigurationForTesting(configuration);
        startMonitor();
    }
    void TearDown() override
    {
        // The service goes first, while the host and the monitor it works with are still in place.
        FeedbackService::resetSharedForTesting();
        FeedbackService::setConfigurationForTesting(std::nullopt);
        platform::UpdateHost::install(nullptr);
        MonitorFixture::TearDown();
    }

    // Asks for the shared service at each use. A reference kept by a test would not follow
    // resetSharedForTesting, which one test calls midway.
    FeedbackService& feedback() { return FeedbackService::shared(); }

    // Sends and waits for the outcome.
    bool send()
    {
        bool result = false;
        bool done = false;
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
        // its handle, and done reports its end.
        submitAndRecord(&feedback(), monitor.get(), &result, &done);
        EXPECT_TRUE(waitUntil([&] { return done; }, 15000));
        return result;
    }

    QTemporaryDir appFolder;
    LocalHttpsServer server;
    std::shared_ptr<platform::FakeUpdateHost> host;
    // A member and not a local of SetUp, so that a test can change one value and install it again,
    // or compare the key that was sent.
    FeedbackConfiguration configuration;
};

} // namespace

TEST_F(FeedbackSubmitTest, TheReportAsTheEndpointReceivesIt)
{
    server.setHandler([](auto&) { return PlannedReply::json(R"({"id": "3f2a9c1e-0b4d-4c55-9e1f-aa00bb11cc22"})"); });
    monitor->setIsDemoModeEnabled(true);
    feedback().setCategory(FeedbackCategory::ntfsRW);
    // The blanks and line breaks around the text and the address must be gone in the request
    // checked below.
    feedback().setDescriptionText(QStringLiteral("  \n Cannot write to my drive \n"));
    feedback().setContactEmail(QStringLiteral(" me@example.invalid "));
    EXPECT_TRUE(send());
    // The number shown to the user is the first eight characters of the id in capitals:
    // "3f2a9c1e-0b4d-..." becomes "3F2A9C1E".
    EXPECT_EQ(feedback().submittedReportID(), std::optional(QStringLiteral("3F2A9C1E")));
    EXPECT_TRUE(feedback().descriptionText().isEmpty());
    EXPECT_FALSE(feedback().isSubmitting());

    ASSERT_EQ(server.requests().size(), 1);
    const SeenRequest request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/functions/v1/submit-bug-report");
    EXPECT_EQ(request.headers.value("content-type"), "application/json");
    EXPECT_EQ(request.headers.value("apikey"), configuration.publishableKey);
    EXPECT_FALSE(request.body.contains(' ') && request.body.contains("\": ")); // compact

    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    EXPECT_EQ(body.value("source").toString(), QStringLiteral("linux_app"));
    EXPECT_EQ(body.value("category").toString(), QStringLiteral("ntfs_rw"));
    EXPECT_EQ(body.value("description").toString(), QStringLiteral("Cannot write to my drive"));
    EXPECT_EQ(body.value("contact_email").toString(), QStringLiteral("me@example.invalid"));
    EXPECT_EQ(body.value("locale").toString(), QStringLiteral("en"));
    // These are the defaults for a missing version and build, since the fixture wrote an empty
    // JSON object as the bundle information.
    EXPECT_EQ(body.value("app_version").toString(), QStringLiteral("v1.0 (1)"));
    EXPECT_EQ(body.value("distribution_track").toString(), QStringLiteral("direct"));
    EXPECT_EQ(body.value("os_version").toString(), QSysInfo::prettyProductName());
    const QJsonObject diagnostics = body.value("diagnostics").toObject();
    EXPECT_EQ(diagnostics.value("arch").toString(), QSysInfo::currentCpuArchitecture());
    // Network shares are not counted, because the report is expected to list drives only.
    qsizetype drives = 0;
    for (const DiskVolume& volume : monitor->externalVolumes())
        drives += volume.isNetworkShare ? 0 : 1;
    // Without this the next comparison could pass with zero drives on both sides.
    EXPECT_GT(drives, 0);
    EXPECT_EQ(diagnostics.value("external_volumes").toArray().size(), drives);
    // Searches the raw body and not just the diagnostics, so a volume's name may not turn up
    // anywhere in the report. Here the network shares are included.
    for (const DiskVolume& volume : monitor->externalVolumes())
        EXPECT_FALSE(request.body.contains(volume.name.toUtf8())) << volume.name.toStdString();

    // Without diagnostics the key is absent, not null.
    feedback().setIncludeDiagnostics(false);
    // The text has to be set again because the successful send above cleared it.
    feedback().setDescriptionText(QStringLiteral("Again, please"));
    EXPECT_TRUE(send());
    EXPECT_FALSE(QJsonDocument::fromJson(server.requests().last().body).object().contains("diagnostics"));
}

TEST_F(FeedbackSubmitTest, OutcomesByStatus)
{
    // number and error are what the service shows after the reply: an accepted report has a number
    // and no error, a refused one has an error and no number.
    struct Case {
        const char* name;
        PlannedReply reply;
        bool accepted;
        std::optional<QString> number;
        std::optional<QString> error;
    } cases[] = {
        {"201 with id", PlannedReply::json(R"({"id": "abcdef0123"})", 201), true, QStringLiteral("ABCDEF01"), std::nullopt},
        {"200 empty", PlannedReply::json("", 200), true, QStringLiteral("OK"), std::nullopt},
        {"200 numeric id", PlannedReply::json(R"({"id": 7})", 200), true, QStringLiteral("OK"), std::nullopt},
        {"200 oversized reply", PlannedReply::json(R"({"id": ")" + QByteArray(70000, 'a') + "\"}", 200), true, QStringLiteral("OK"), std::nullopt},
        {"429", PlannedReply::json("{}", 429), false, std::nullopt, feedbackTexts::tooManyReports(AppLanguage::english)},
        {"300", PlannedReply::json("{}", 300), false, std::nullopt, feedbackTexts::submissionFailed(AppLanguage::english)},
        {"403", PlannedReply::json("{}", 403), false, std::nullopt, feedbackTexts::submissionFailed(AppLanguage::english)},
        {"500", PlannedReply::json("{}", 500), false, std::nullopt, feedbackTexts::submissionFailed(AppLanguage::english)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setHandler([reply = c.reply](auto&) { return reply; });
        // The rows use the same service, so nothing may remain from the row before: 429 expects no
        // number although the row above it ended with "OK".
        feedback().openFeedbackSheet(monitor.get());
        feedback().setDescriptionText(QStringLiteral("Something happened"));
        EXPECT_EQ(send(), c.accepted);
        EXPECT_EQ(feedback().submittedReportID(), c.number);
        EXPECT_EQ(feedback().errorMessage(), c.error);
        // The text is cleared only when the report was accepted. After a refusal it stays, so the
        // user can try again without typing it anew.
        EXPECT_EQ(feedback().descriptionText().isEmpty(), c.accepted);
        EXPECT_FALSE(feedback().isSubmitting());
    }
}

TEST_F(FeedbackSubmitTest, UnreachableEndpointAndPinnedLanguage)
{
    // Nothing listens on this port, so the connection itself fails and no HTTP status comes into
    // play. The service is reset next so that it takes up the changed address.
    configuration.endpointURL.setPort(LocalHttpsServer::unusedPort());
    FeedbackService::resetSharedForTesting();
    FeedbackService::setConfigurationForTesting(configuration);
    AppSettings::shared().setLanguage(AppLanguage::zhHant);
    feedback().setDescriptionText(QStringLiteral("無法退出"));
    bool done = false;
    // Starts as true, so the false expected below must have been written by the coroutine.
    bool result = true;
    // Started directly and not with send(), which would return only after the outcome and leave no
    // moment to switch the language in between.
    submitAndRecord(&feedback(), monitor.get(), &result, &done);
    AppSettings::shared().setLanguage(AppLanguage::english); // switched while on its way
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(result);
    // The message follows the language at the time of sending, not the one set when the failure
    // arrives.
    EXPECT_EQ(feedback().errorMessage(), feedbackTexts::serverUnreachable(AppLanguage::zhHant));
    EXPECT_EQ(feedback().descriptionText(), QStringLiteral("無法退出"));
}

TEST_F(FeedbackSubmitTest, ValidationCountsCharactersAsPeopleSeeThem)
{
    server.setHandler([](auto&) { return PlannedReply::json(R"({"id": "x"})"); });
    // Nine characters as typed but three once trimmed. The check must count the trimmed text and
    // stop before a request is made.
    feedback().setDescriptionText(QStringLiteral(" \n abc \n "));
    EXPECT_FALSE(send());
    EXPECT_EQ(feedback().errorMessage(), feedbackTexts::descriptionTooShort(AppLanguage::english));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(feedback().isSubmitting());

    // Each thumb is a base sign plus a skin tone, four UTF-16 units in all. Counted that way the
    // text has 12, yet people see three characters, so it is as short as "abc".
    feedback().setDescriptionText(QStringLiteral("👍🏽👍🏽👍🏽"));
    EXPECT_FALSE(send());
    EXPECT_TRUE(server.requests().isEmpty());

    // Four characters are enough. Together with the refused texts of three, this fixes the lower
    // limit.
    feedback().setDescriptionText(QStringLiteral("無法退出"));
    EXPECT_TRUE(send());
    EXPECT_EQ(QJsonDocument::fromJson(server.requests().first().body).object().value("description").toString(),
              QStringLiteral("無法退出"));
}

TEST_F(FeedbackSubmitTest, SecondSendWhileOneRunsIsIgnored)
{
    server.setHandler([](auto&) {
        PlannedReply reply = PlannedReply::json(R"({"id": "12345678"})");
        // The delay keeps the first report under way while the second call is made.
        reply.delayBeforeHeadersMs = 300;
        return reply;
    });
    feedback().setDescriptionText(QStringLiteral("Something happened"));
    // The service reports that it is submitting as soon as this call returns, which is what the
    // second call has to notice.
    feedback().submit(*monitor);
    EXPECT_TRUE(feedback().isSubmitting());
    feedback().submit(*monitor);
    ASSERT_TRUE(waitUntil([&] { return !feedback().isSubmitting(); }));
    // Allows time beyond the first reply, and then handles waiting events, so that a second
    // request sent by mistake could still show up in the count.
    QThread::msleep(400);
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(feedback().submittedReportID(), std::optional(QStringLiteral("12345678")));
}
