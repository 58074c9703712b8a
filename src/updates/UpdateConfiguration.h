#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

// Where the updater reads its feed, which hosts may serve images, and the key images are
// signed with. Built from the build settings; tests put their own local server here.
struct UpdaterConfiguration {
    QUrl feedURL;                        // https://<web host>/releases/latest.json
    QUrl webRootURL;                     // https://<web host>/
    QSet<QString> trustedDownloadHosts;  // lower-case host names, matched exactly
    QByteArray signingPublicKey;         // raw 32-byte Ed25519 key; empty: nothing installs
    QByteArray trustedCertificatesPem;   // stands in for the system's trust when set
    std::chrono::milliseconds requestTimeout{15000};
    std::chrono::milliseconds autoCheckDelay{4000};
    qint64 feedSizeLimit = 1024 * 1024;

    static UpdaterConfiguration fromBuildSettings();
};

// Where issue reports go and the key the endpoint expects.
struct FeedbackConfiguration {
    QUrl endpointURL;                    // https://<API host>/functions/v1/submit-bug-report
    QByteArray publishableKey;
    QByteArray trustedCertificatesPem;
    std::chrono::milliseconds requestTimeout{15000};
    qint64 replySizeLimit = 64 * 1024;

    static FeedbackConfiguration fromBuildSettings();
};
