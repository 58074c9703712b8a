#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// One release as the feed names it.
struct AppReleaseInfo {
    QString version;      // trimmed, one leading "v"/"V" removed; safe to put in a file name
    QString tagName;
    QString releaseNotes; // shown as plain text only
    QUrl downloadURL;     // a trusted https image, else equal to htmlURL
    QUrl htmlURL;         // http or https only
    std::optional<QString> publishedAt;
    // Detached Ed25519 signature of the image's bytes; empty when the feed carries none,
    // and then nothing is installed.
    QByteArray imageSignature;

    bool operator==(const AppReleaseInfo&) const = default;
};
