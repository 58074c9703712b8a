/*
 * Checks how the updater turns replies of a local HTTPS server into a status, a message, a stored
 * check time and an open or closed sheet. Each test plans the reply first, then starts a user or
 * automatic check and waits for it to settle before reading the status. Checks are asynchronous,
 * so what is read before the wait shows the state at the start, and what is read after it shows
 * the outcome.
 */
#include "UpdatesServerFixture.h"

#include "updates/UpdateTexts.h"

#include <QThread>

namespace {

class UpdateCheckTlsTest : public UpdatesServerFixture {
protected:
    // An invalid QVariant means that no check time has been stored.
    QVariant storedCheckTime() const { return defaults->object(QStringLiteral("bf.updater.lastCheckTimestamp")); }
};

} // namespace

// Each reply of the feed server and what a check the user asked for makes of it.
TEST_F(UpdateCheckTlsTest, OutcomesOfAUserCheck)
{
    const QString unreachable = updateTexts::checkFailed(AppLanguage::english);
    const QString unreadable = updateTexts::releaseInfoUnavailable(AppLanguage::english);
    // The running version is 2.2.9, as the User-Agent below shows, so 2.3.0 is newer, while
    // "v2.2.9" counts as the same despite its prefix and 2.2.8 as older. An answer that arrives
    // but cannot be used gives the unreadable message; one that does not arrive in time gives the
    // unreachable one. Error rows expect no stored time.
    struct Case {
        const char* name;
        std::function<PlannedReply(const SeenRequest&)> reply;
        UpdateStatus::Kind kind;
        QString message;
        bool storesTime;
    } cases[] = {
        {"newer", [](auto&) { return PlannedReply::json(R"({"version": "2.3.0", "body": "Fixes"})"); }, UpdateStatus::Kind::available, {}, true},
        {"same", [](auto&) { return PlannedReply::json(R"({"tag_name": "v2.2.9"})"); }, UpdateStatus::Kind::upToDate, {}, true},
        {"older", [](auto&) { return PlannedReply::json(R"({"version": "2.2.8"})"); }, UpdateStatus::Kind::upToDate, {}, true},
        {"bad JSON", [](auto&) { return PlannedReply::json("{\"version\": "); }, UpdateStatus::Kind::error, unreadable, false},
        {"404", [](auto&) { return PlannedReply::json(R"({"version": "9.0"})", 404); }, UpdateStatus::Kind::error, unreadable, false},
        {"500", [](auto&) { return PlannedReply::json(R"({"version": "9.0"})", 500); }, UpdateStatus::Kind::error, unreadable, false},
        {"version with a path", [](auto&) { return PlannedReply::json(R"({"version": "9.0/../../x"})"); },
         UpdateStatus::Kind::error, unreadable, false},
        {"oversized feed",
         [](auto&) { return PlannedReply::json(R"({"version": "9.0", "body": ")" + QByteArray(1024 * 1024 + 10, 'a') + "\"}"); },
         UpdateStatus::Kind::error, unreadable, false},
        {"redirect to another host",
         [this](auto&) { return PlannedReply::redirect(server.url(QStringLiteral("/releases/latest.json"), QStringLiteral("localhost"))); },
         UpdateStatus::Kind::error, unreadable, false},
        {"slow reply past the time-out",
         [](auto&) {
             PlannedReply reply = PlannedReply::json(R"({"version": "9.0"})");
             // Must stay longer than the time-out for the feed; otherwise the reply would arrive
             // and 9.0 would be offered as an update.
             reply.delayBeforeHeadersMs = 3000;
             return reply;
         },
         UpdateStatus::Kind::error, unreachable, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first three rows store a check time and the later ones expect none, so neither
        // stored values nor the service may carry over from row to row.
        installPlatform();
        UpdateService::resetSharedForTesting();
        server.setHandler(c.reply);
        updater().checkForUpdates(true);
        // Read before the wait, so it shows that the sheet opens with the check itself and not
        // with its result.
        EXPECT_TRUE(updater().isShowingUpdateSheet());
        ASSERT_TRUE(waitSettled());
        EXPECT_EQ(updater().status().kind(), c.kind);
        EXPECT_EQ(updater().status().message(), c.message);
        EXPECT_EQ(storedCheckTime().isValid(), c.storesTime);
    }
    // The feed request as the server saw it.
    const SeenRequest first = server.requests().first();
    EXPECT_EQ(first.method, "GET");
    EXPECT_EQ(first.target, "/releases/latest.json");
    EXPECT_EQ(first.headers.value("accept"), "application/json");
    EXPECT_EQ(first.headers.value("user-agent"), "Brindleaf/2.2.9");
}

TEST_F(UpdateCheckTlsTest, RefusedPortIsAConnectionFailure)
{
    // Nothing listens on this port, so the connection is refused at once. The changed
    // configuration must be set before the check starts.
    configuration.feedURL.setPort(LocalHttpsServer::unusedPort());
    UpdateService::setConfigurationForTesting(configuration);
    updater().checkForUpdates(true);
    ASSERT_TRUE(waitSettled());
    // A refused connection gives the same message as a reply that comes too late.
    EXPECT_EQ(updater().status(), UpdateStatus::error(updateTexts::checkFailed(AppLanguage::english)));
    EXPECT_FALSE(storedCheckTime().isValid());
}

TEST_F(UpdateCheckTlsTest, AutomaticCheckFindingANewerReleaseOpensTheSheet)
{
    AppSettings::shared().setLanguage(AppLanguage::zhHant);
    server.setHandler([](auto&) { return PlannedReply::json(R"({"tag_name": "V2.3.0"})"); });
    updater().checkForUpdatesIfNeeded();
    ASSERT_TRUE(waitUntil([&] { return updater().status().kind() == UpdateStatus::Kind::available; }));
    EXPECT_TRUE(updater().isShowingUpdateSheet());
    const AppReleaseInfo& release = *updater().status().release();
    // The capital V is dropped from the version but kept in the tag name. The feed names no links,
    // so the page falls back to the web root and the download link to the page.
    EXPECT_EQ(release.version, QStringLiteral("2.3.0"));
    EXPECT_EQ(release.tagName, QStringLiteral("V2.3.0"));
    EXPECT_EQ(release.downloadURL, release.htmlURL);
    EXPECT_EQ(release.htmlURL, configuration.webRootURL);

    // A failing automatic check says nothing and keeps the sheet as it was.
    UpdateService::resetSharedForTesting();
    installPlatform();
    server.setHandler([](auto&) { return PlannedReply::json("{}", 500); });
    updater().checkForUpdatesIfNeeded();
    // The expected end state equals the state before the check, so it alone would prove nothing.
    // The second request, after one from the first half, shows that the check really reached the
    // server.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 2; }));
    ASSERT_TRUE(waitSettled());
    EXPECT_EQ(updater().status(), UpdateStatus::idle());
    EXPECT_FALSE(updater().isShowingUpdateSheet());
}

TEST_F(UpdateCheckTlsTest, LanguageOfTheMessageIsTheOneSetAtTheStart)
{
    AppSettings::shared().setLanguage(AppLanguage::zhHant);
    server.setHandler([](auto&) {
        PlannedReply reply = PlannedReply::json("{}", 500);
        reply.delayBeforeHeadersMs = 200;
        return reply;
    });
    updater().checkForUpdates(true);
    // The reply is held back for 200 ms and the event loop has not run since the check began, so
    // the language changes while the request is still open.
    AppSettings::shared().setLanguage(AppLanguage::english);
    ASSERT_TRUE(waitSettled());
    EXPECT_EQ(updater().status().message(), updateTexts::releaseInfoUnavailable(AppLanguage::zhHant));
}
