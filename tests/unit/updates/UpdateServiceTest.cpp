/*
 * Drives the shared update service through automatic checks, refused downloads and its settings,
 * and also the feedback form's open and close cycle. The services are process-wide singletons, so
 * the fixture resets them around each test and puts a fake host in place that records opened
 * addresses. Tests get the updater through a helper that applies the configuration first. Since
 * nothing answers at the feed address, a check that starts can only fail, and the tests watch the
 * status changes on the way.
 */
#include "updates/FeedbackService.h"
#include "updates/UpdateService.h"
#include "updates/UpdateTexts.h"

#include "platform/fake/FakeUpdateHost.h"
#include "support/PlatformFixture.h"
#include "support/QStringPrinting.h"
#include "support/WaitUntil.h"

#include <QDateTime>

namespace {

// The updater over in-memory settings, a fake host and a feed address where nothing listens.
class UpdateServiceTest : public PlatformFixture {
protected:
    // The base fixture comes first and the fake host is installed before any service exists. The
    // reset at the end drops an instance left over from elsewhere, so the next call to shared
    // starts afresh.
    void SetUp() override
    {
        PlatformFixture::SetUp();
        host = std::make_shared<platform::FakeUpdateHost>();
        platform::UpdateHost::install(host);
        configuration.feedURL = QUrl(QStringLiteral("https://127.0.0.1:1/releases/latest.json"));
        configuration.webRootURL = QUrl(QStringLiteral("https://127.0.0.1:1/"));
        configuration.trustedDownloadHosts = {QStringLiteral("127.0.0.1")};
        configuration.signingPublicKey = QByteArray(32, 'k');
        configuration.autoCheckDelay = std::chrono::hours(1);
        UpdateService::resetSharedForTesting();
    }
    // Undoes the setup from the inside out: the services go before the host and the platform
    // beneath them are taken away.
    void TearDown() override
    {
        UpdateService::resetSharedForTesting();
        UpdateService::setConfigurationForTesting(std::nullopt);
        FeedbackService::resetSharedForTesting();
        platform::UpdateHost::install(nullptr);
        PlatformFixture::TearDown();
    }

    // The configuration is set before shared is called, so a service created by that call finds it
    // in place. Changes a test makes to the configuration or the stored settings belong before
    // this call.
    UpdateService& updater()
    {
        UpdateService::setConfigurationForTesting(configuration);
        return UpdateService::shared();
    }

    // A release that is complete by default. Tests spoil one thing at a time, either the download
    // link or the signature, so a refusal can be traced to that one thing.
    AppReleaseInfo release(QUrl download, QByteArray signature = QByteArray(64, 's'))
    {
        return {QStringLiteral("9.0"), QStringLiteral("v9.0"), {}, std::move(download),
                QUrl(QStringLiteral("https://127.0.0.1:1/releases/9.0")), std::nullopt, std::move(signature)};
    }

    std::shared_ptr<platform::FakeUpdateHost> host;
    UpdaterConfiguration configuration;
};

} // namespace

TEST_F(UpdateServiceTest, StoreTrackNeverChecks)
{
    AppSettings::shared().setDistributionTrack(DistributionTrack::appStore);
    UpdateService& service = updater();
    int changes = 0;
    QObject::connect(&service, &UpdateService::statusChanged, [&] { ++changes; });
    service.checkForUpdates(true);
    service.checkForUpdatesIfNeeded();
    // Runs whatever the two calls may have queued, so that a late status change would still be
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(service.isShowingUpdateSheet());
    EXPECT_FALSE(service.isSupportedDistribution());
}

TEST_F(UpdateServiceTest, AutomaticCheckRunsOnlyWhenADayHasPassed)
{
    // The stored timestamps are in seconds and a day has 86400 of them. A last check 86401 seconds
    // ago is therefore due, while one 3600 seconds ago is not.
    const double now = static_cast<double>(QDateTime::currentSecsSinceEpoch());
    // An invalid QVariant, written {}, means that the key is not stored at all, which differs from
    // a stored false. Only a real boolean false switches checks off; the text "no" leaves them on.
    struct Case {
        const char* name;
        QVariant lastCheck;
        QVariant autoCheck;
        bool checks;
    } cases[] = {
        {"never checked", {}, {}, true},
        {"an hour ago", now - 3600, {}, false},
        {"a day and a second ago", now - 86401, {}, true},
        {"switched off", {}, false, false},
        {"switch stored as text counts as on", {}, QStringLiteral("no"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The service of the previous row goes before its settings are replaced, so the one
        // created below starts from this row's values.
        UpdateService::resetSharedForTesting();
        QVariantMap stored;
        if (c.lastCheck.isValid())
            stored.insert(QStringLiteral("bf.updater.lastCheckTimestamp"), c.lastCheck);
        if (c.autoCheck.isValid())
            stored.insert(QStringLiteral("bf.updater.autoCheckEnabled"), c.autoCheck);
        installPlatform(stored);
        UpdateService& service = updater();
        bool checked = false;
        // The flag latches because the checking state is brief and is over by the time the row is
        // judged.
        QObject::connect(&service, &UpdateService::statusChanged, [&] {
            checked |= service.status().kind() == UpdateStatus::Kind::checking;
        });
        service.checkForUpdatesIfNeeded();
        if (c.checks) {
            // Idle alone would not do, since the service may be idle before the check has begun.
            // Together with the flag it means that a check began and ended.
            EXPECT_TRUE(waitUntil([&] { return service.status().kind() == UpdateStatus::Kind::idle && checked; }));
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(checked, c.checks);
        // An automatic check that failed reports nothing and opens nothing.
        EXPECT_FALSE(service.isShowingUpdateSheet());
    }
}

TEST_F(UpdateServiceTest, AutoCheckSwitchIsStoredOnEveryAssignment)
{
    UpdateService& service = updater();
    service.setAutoCheckEnabled(false);
    // Reads the settings store directly, so a value held only in the service would not pass.
    EXPECT_EQ(defaults->object(QStringLiteral("bf.updater.autoCheckEnabled")), QVariant(false));
}

TEST_F(UpdateServiceTest, ReleaseWithoutTrustedImageOpensItsPage)
{
    UpdateService& service = updater();
    // Each link fails for one reason: it is the page itself, it is no .sqfs image, it uses plain
    // http, or its host is not trusted.
    for (const QUrl& download : {QUrl(QStringLiteral("https://127.0.0.1:1/releases/9.0")),
                                 QUrl(QStringLiteral("https://127.0.0.1:1/Brindleaf-9.0.zip")),
                                 QUrl(QStringLiteral("http://127.0.0.1:1/Brindleaf-9.0.sqfs")),
                                 QUrl(QStringLiteral("https://evil.invalid/Brindleaf-9.0.sqfs"))}) {
        SCOPED_TRACE(download.toString().toStdString());
        host->openedUrls.clear();
        const AppReleaseInfo r = release(download);
        // The sheet is opened first, so that finding it closed afterwards proves something.
        service.setIsShowingUpdateSheet(true);
        UpdateService::shared().setIsShowingUpdateSheet(true);
        auto task = service.downloadAndInstall(r);
        QCoreApplication::processEvents();
        EXPECT_EQ(host->openedUrls, (QList<QUrl>{r.htmlURL}));
        EXPECT_FALSE(service.isShowingUpdateSheet());
        EXPECT_EQ(service.status(), UpdateStatus::idle());
    }
}

TEST_F(UpdateServiceTest, UnsignedReleaseIsNotDownloaded)
{
    UpdateService& service = updater();
    service.setIsShowingUpdateSheet(true);
    // The capital extension and the query string do not disqualify the link, so the empty
    // signature alone causes the refusal. Unlike an untrusted link, this leaves the sheet open
    // with an error that carries the page's address, and no browser is opened.
    const AppReleaseInfo r = release(QUrl(QStringLiteral("https://127.0.0.1:1/Brindleaf-9.0.SQFS?x=1")), {});
    auto task = service.downloadAndInstall(r);
    QCoreApplication::processEvents();
    EXPECT_EQ(service.status(), UpdateStatus::error(updateTexts::updateNotSigned(AppLanguage::english), r.htmlURL));
    EXPECT_TRUE(service.isShowingUpdateSheet());
    EXPECT_TRUE(host->openedUrls.isEmpty());
}

TEST_F(UpdateServiceTest, FeedbackFormOpensAndCloses)
{
    FeedbackService& feedback = FeedbackService::shared();
    feedback.setCategory(FeedbackCategory::featureRequest);
    feedback.setDescriptionText(QStringLiteral("text"));
    feedback.setIncludeDiagnostics(false);
    feedback.openFeedbackSheet();
    EXPECT_TRUE(feedback.isShowingSheet());
    EXPECT_EQ(feedback.descriptionText(), QStringLiteral("text"));
    // Closing clears the text but keeps the category and the diagnostics choice for the next time
    // the form opens.
    feedback.resetAndClose();
    EXPECT_FALSE(feedback.isShowingSheet());
    EXPECT_TRUE(feedback.descriptionText().isEmpty());
    EXPECT_EQ(feedback.category(), FeedbackCategory::featureRequest);
    EXPECT_FALSE(feedback.includeDiagnostics());
    EXPECT_FALSE(feedback.errorMessage());
    EXPECT_FALSE(feedback.submittedReportID());
}
