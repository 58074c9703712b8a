/*
 * Fills the updater and feedback configurations from the build settings. Addresses are assembled
 * from a host and a fixed path, always with https; members not set here keep the defaults of their
 * struct.
 */
#include "updates/UpdateConfiguration.h"

#include "updates/UpdateBuildSettings.h"

namespace {

QUrl httpsURL(const char* host, const QString& path)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QString::fromUtf8(host));
    url.setPath(path);
    return url;
}

} // namespace

UpdaterConfiguration UpdaterConfiguration::fromBuildSettings()
{
    UpdaterConfiguration configuration;
    configuration.feedURL = httpsURL(updates::build::webHost, QStringLiteral("/releases/latest.json"));
    configuration.webRootURL = httpsURL(updates::build::webHost, QStringLiteral("/"));
    // Lower-cased because isTrustedDownloadURL lowers the host of a URL and then looks for an
    // exact match.
    for (const char* host : {updates::build::webHost, updates::build::codeHost, updates::build::codeAssetHost,
                             updates::build::codeReleaseAssetHost})
        configuration.trustedDownloadHosts.insert(QString::fromUtf8(host).toLower());
    const QByteArray key = QByteArray::fromBase64(QByteArray(updates::build::updateSigningPublicKey));
    // A key of another length is left out, and with the member empty runDownloadAndInstall refuses
    // before downloading.
    if (key.size() == 32)
        configuration.signingPublicKey = key;
    return configuration;
}

FeedbackConfiguration FeedbackConfiguration::fromBuildSettings()
{
    FeedbackConfiguration configuration;
    configuration.endpointURL = httpsURL(updates::build::apiHost, QStringLiteral("/functions/v1/submit-bug-report"));
    configuration.publishableKey = QByteArray(updates::build::apiPublishableKey);
    return configuration;
}
