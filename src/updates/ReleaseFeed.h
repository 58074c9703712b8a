#pragma once

#include "updates/AppReleaseInfo.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

// What the feed is read against: the web host's root page and the hosts images may come from.
struct ReleaseFeedContext {
    QUrl webRootURL;
    QSet<QString> trustedDownloadHosts;
};

// The release a feed body names; none when the body is no JSON object, names no version
// (neither "version" nor "tag_name" is a string), or names one that is not a plain version
// ([0-9A-Za-z._+-], 1 to 64 characters) and so could not safely be part of a file name.
std::optional<AppReleaseInfo> parseReleaseFeed(const QByteArray& body, const ReleaseFeedContext& context);

// An https URL on one of the hosts, matched exactly (no subdomains).
bool isTrustedDownloadURL(const QUrl& url, const QSet<QString>& trustedHosts);

// Dotted numeric comparison: parts that are not 64-bit integers count as 0, missing parts
// as 0, so 1.10 > 1.9, 1.2 == 1.2.0 and 2.0-beta reads 2.0.
bool isVersionNewer(const QString& candidate, const QString& current);

// A version may become part of a file name.
bool isSafeReleaseVersion(const QString& version);
