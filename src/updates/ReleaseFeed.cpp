/*
 * Turns the JSON of a release feed into an AppReleaseInfo and holds the rules for versions and
 * download hosts. Parsing settles the version first and gives up without a usable one; the other
 * members are optional and fall back or stay unset. The page address is chosen before the download
 * address, because the page is what the download falls back to when no trusted image is found.
 */
#include "updates/ReleaseFeed.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

std::optional<QString> stringMember(const QJsonObject& object, const char* key)
{
    // A missing key yields an undefined value, so absent, null and numeric members all end up as
    // nullopt.
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// A string that names an absolute URL; relative strings name nothing here.
std::optional<QUrl> urlMember(const QJsonObject& object, const char* key)
{
    const auto text = stringMember(object, key);
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

bool isWebPage(const QUrl& url)
{
    // The page may later be handed to the desktop to open, so other schemes are refused here.
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

// Tries download_url, then the first .sqfs asset, then settles for the page. The result may
// therefore be a web page, and the installer tests it again before downloading.
QUrl downloadURLOf(const QJsonObject& feed, const QUrl& htmlURL, const QSet<QString>& trustedHosts)
{
    if (const auto direct = urlMember(feed, "download_url"); direct && isTrustedDownloadURL(*direct, trustedHosts))
        return *direct;
    const QJsonValue assets = feed.value(QLatin1String("assets"));
    if (!assets.isArray())
        return htmlURL;
    for (const QJsonValue& entry : assets.toArray()) {
        // An entry that is no object becomes an empty one, has no name and is skipped.
        const QJsonObject asset = entry.toObject();
        const auto name = stringMember(asset, "name");
        if (!name || !name->toLower().endsWith(QLatin1String(".sqfs")))
            continue;
        // The first image decides, trusted or not.
        if (const auto link = urlMember(asset, "browser_download_url"); link && isTrustedDownloadURL(*link, trustedHosts))
            return *link;
        return htmlURL;
    }
    return htmlURL;
}

qint64 versionPart(const QString& part)
{
    bool ok = false;
    // Overflow clears ok just as letters do, so both read as 0.
    const qint64 value = part.toLongLong(&ok, 10);
    return ok ? value : 0;
}

} // namespace

bool isTrustedDownloadURL(const QUrl& url, const QSet<QString>& trustedHosts)
{
    if (url.scheme().toLower() != QLatin1String("https"))
        return false;
    const QString host = url.host().toLower();
    return !host.isEmpty() && trustedHosts.contains(host);
}

bool isSafeReleaseVersion(const QString& version)
{
    // \z is used rather than $, which would also match before a trailing newline.
    static const QRegularExpression pattern(QStringLiteral("\\A[0-9A-Za-z._+-]{1,64}\\z"));
    return pattern.match(version).hasMatch();
}

bool isVersionNewer(const QString& candidate, const QString& current)
{
    // Empty parts are dropped, so 1..4 compares as 1.4.
    const QStringList a = candidate.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const QStringList b = current.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const qsizetype count = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 x = i < a.size() ? versionPart(a[i]) : 0;
        const qint64 y = i < b.size() ? versionPart(b[i]) : 0;
        // The first differing part decides: 3.0.1 against 3.0 compares 1 with 0 in the third place
        // and answers true. Equal versions answer false.
        if (x != y)
            return x > y;
    }
    return false;
}

std::optional<AppReleaseInfo> parseReleaseFeed(const QByteArray& body, const ReleaseFeedContext& context)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject feed = document.object();

    const auto tag = stringMember(feed, "tag_name");
    std::optional<QString> raw = stringMember(feed, "version");
    if (!raw)
        raw = tag;
    if (!raw)
        return std::nullopt;

    AppReleaseInfo release;
    static const QRegularExpression leadingV(QStringLiteral("^[vV]"));
    // Trimming comes first so that the anchored pattern finds the prefix: " v1.4.0" becomes
    // "1.4.0".
    release.version = raw->trimmed().remove(leadingV);
    if (!isSafeReleaseVersion(release.version))
        return std::nullopt;
    release.tagName = tag ? *tag : QStringLiteral("v") + *raw;

    const auto page = urlMember(feed, "html_url");
    release.htmlURL = page && isWebPage(*page) ? *page : context.webRootURL;

    // A release_notes string wins even when it is empty; body is read only when that member is no
    // string.
    if (const auto notes = stringMember(feed, "release_notes"))
        release.releaseNotes = notes->trimmed();
    else if (const auto bodyText = stringMember(feed, "body"))
        release.releaseNotes = bodyText->trimmed();
    release.publishedAt = stringMember(feed, "published_at");
    release.downloadURL = downloadURLOf(feed, release.htmlURL, context.trustedDownloadHosts);
    // Decoding skips characters outside the base64 alphabet, so the length is what the installer
    // checks before it downloads.
    if (const auto signature = stringMember(feed, "signature"))
        release.imageSignature = QByteArray::fromBase64(signature->toLatin1());
    return release;
}
