/*
 * Checks the release feed and turns each result into a status that listeners read after a change
 * signal. The automatic path passes a switch and an age test, then joins the path a user's request
 * takes; the userInitiated flag decides whether a failure or a lack of news is shown or ends
 * quietly in idle. The switch and the time of the last accepted reply are kept in the user
 * defaults, so they outlast a run. The service can be deleted while a request is pending, so code
 * after an await must test for that before it touches a member.
 */
#include "updates/UpdateService.h"

#include "core/settings/AppSettings.h"
#include "platform/HttpTransport.h"
#include "platform/UserDefaults.h"
#include "updates/BundleInfo.h"
#include "updates/ReleaseFeed.h"
#include "updates/UpdateTexts.h"
#include "updates/UpdatesLog.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

namespace {

const QString kLastCheckKey = QStringLiteral("bf.updater.lastCheckTimestamp");
const QString kAutoCheckKey = QStringLiteral("bf.updater.autoCheckEnabled");
// In seconds, the unit of nowSeconds() and of the stored timestamp.
constexpr double kAutoCheckInterval = 86400;

// Returns a reference to the pointer, so that shared() can fill it and resetSharedForTesting() can
// clear it.
UpdateService*& sharedInstance()
{
    static UpdateService* instance = nullptr;
    return instance;
}

std::optional<UpdaterConfiguration>& testingConfiguration()
{
    static std::optional<UpdaterConfiguration> configuration;
    return configuration;
}

// Wall-clock time, because the value is stored and compared again in a later run.
double nowSeconds()
{
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

} // namespace

UpdateService& UpdateService::shared()
{
    UpdateService*& instance = sharedInstance();
    if (!instance)
        instance = new UpdateService(testingConfiguration().value_or(UpdaterConfiguration::fromBuildSettings()));
    return *instance;
}

// An instance that already exists keeps its configuration; an empty optional brings back the build
// settings.
void UpdateService::setConfigurationForTesting(std::optional<UpdaterConfiguration> configuration)
{
    testingConfiguration() = std::move(configuration);
}

void UpdateService::resetSharedForTesting()
{
    // Deleting the service also cancels its pending start-up timer, which has it as context
    // object.
    delete sharedInstance();
    sharedInstance() = nullptr;
}

UpdateService::UpdateService(UpdaterConfiguration configuration)
    : m_configuration(std::move(configuration))
{
    const QVariant stored = platform::UserDefaults::shared()->object(kAutoCheckKey);
    // Only a stored boolean counts; a missing value or one of another type leaves automatic checks
    // on.
    m_autoCheckEnabled = stored.typeId() == QMetaType::Bool ? stored.toBool() : true;
    // At most one automatic check per run.
    QTimer::singleShot(m_configuration.autoCheckDelay, this, [this] { checkForUpdatesIfNeeded(); });
}

void UpdateService::setStatus(UpdateStatus status)
{
    // Stored before the signal, so slots read the new status. Setting an equal status still emits.
    m_status = std::move(status);
    Q_EMIT statusChanged();
}

void UpdateService::setIsShowingUpdateSheet(bool showing)
{
    m_isShowingUpdateSheet = showing;
    Q_EMIT isShowingUpdateSheetChanged();
}

void UpdateService::setAutoCheckEnabled(bool enabled)
{
    m_autoCheckEnabled = enabled;
    platform::UserDefaults::shared()->setObject(kAutoCheckKey, enabled);
    Q_EMIT autoCheckEnabledChanged();
}

QString UpdateService::currentVersion() const
{
    return BundleInfo::ofRunningApplication().shortVersion.value_or(QStringLiteral("1.0.0"));
}

bool UpdateService::isSupportedDistribution() const
{
    return AppSettings::shared().distributionTrack() == DistributionTrack::direct;
}

bool UpdateService::isVersionNewer(const QString& candidate, const QString& current)
{
    // The leading :: picks the free function; without it the method would call itself.
    return ::isVersionNewer(candidate, current);
}

bool UpdateService::isTrustedDownloadURL(const QUrl& url) const
{
    return ::isTrustedDownloadURL(url, m_configuration.trustedDownloadHosts);
}

QCoro::Task<void> UpdateService::checkForUpdatesIfNeeded()
{
    if (!isSupportedDistribution() || !m_autoCheckEnabled)
        co_return;
    // A value that does not convert to a number counts as 0, which makes the check due. With
    // 1000000 stored, a check at 1086399 is skipped and one at 1086400 runs.
    const double last = platform::UserDefaults::shared()->object(kLastCheckKey).toDouble();
    if (nowSeconds() - last < kAutoCheckInterval)
        co_return;
    qCInfo(lcUpdates) << "automatic update check";
    auto check = checkForUpdates(false);
    co_await std::move(check);
}

QCoro::Task<void> UpdateService::checkForUpdates(bool userInitiated)
{
    if (!isSupportedDistribution())
        co_return;
    // Read before the await, so an error text uses the language in force when the check began.
    const AppLanguage language = AppSettings::shared().language();
    setStatus(UpdateStatus::checking());
    if (userInitiated)
        setIsShowingUpdateSheet(true);

    platform::HttpRequest request{.url = m_configuration.feedURL,
                                  .headers = {{"Accept", "application/json"},
                                              {"User-Agent", "Brindleaf/" + currentVersion().toUtf8()}},
                                  .timeout = m_configuration.requestTimeout,
                                  .trustedCertificatesPem = m_configuration.trustedCertificatesPem};
    // The guard captures its own copy of the hosts, not the service, so it stays valid if the
    // service is deleted during the request.
    const QSet<QString> hosts = m_configuration.trustedDownloadHosts;
    platform::RedirectGuard guard = [hosts](const QUrl& target) { return ::isTrustedDownloadURL(target, hosts); };

    qCInfo(lcUpdates) << "checking the release feed" << m_configuration.feedURL.toString();
    QPointer<UpdateService> self(this);
    auto fetch = platform::HttpTransport::shared()->fetchCapped(request, m_configuration.feedSizeLimit, guard);
    const platform::HttpOutcome outcome = co_await std::move(fetch);
    if (!self)
        co_return;

    // Other kinds of failure fall through to the missing-release branch below and get its text.
    if (outcome.failure == platform::HttpOutcome::Failure::transport) {
        qCWarning(lcUpdates) << "feed request failed:" << outcome.errorText;
        setStatus(userInitiated ? UpdateStatus::error(updateTexts::checkFailed(language)) : UpdateStatus::idle());
        co_return;
    }
    std::optional<AppReleaseInfo> release;
    if (outcome.succeeded() && outcome.isSuccessStatus())
        release = parseReleaseFeed(outcome.body, {m_configuration.webRootURL, hosts});
    if (!release) {
        qCWarning(lcUpdates) << "feed reply rejected: status" << outcome.statusCode << "failure"
                             << static_cast<int>(outcome.failure);
        setStatus(userInitiated ? UpdateStatus::error(updateTexts::releaseInfoUnavailable(language))
                                : UpdateStatus::idle());
        co_return;
    }

    // Written only once a release has been parsed, so a failed check does not put off the next
    // automatic one. A user's check counts too.
    platform::UserDefaults::shared()->setObject(kLastCheckKey, nowSeconds());
    if (isVersionNewer(release->version, currentVersion())) {
        qCInfo(lcUpdates) << "newer release" << release->version;
        // Set before the sheet is raised, so the sheet opens on the release. This happens for
        // automatic checks as well.
        setStatus(UpdateStatus::available(*release));
        setIsShowingUpdateSheet(true);
        co_return;
    }
    qCInfo(lcUpdates) << "no newer release than" << currentVersion();
    setStatus(userInitiated ? UpdateStatus::upToDate() : UpdateStatus::idle());
}
