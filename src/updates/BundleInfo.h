#pragma once

#include <QString>

#include <optional>

// The running application's version entries. An application folder carries them in
// share/brindleaf/bundle-info.json ({"version": "...", "build": "..."}, written by the
// packaging script); a program run from anywhere else has the version it was built with
// and no build number.
struct BundleInfo {
    std::optional<QString> shortVersion;
    std::optional<QString> buildNumber;

    static BundleInfo ofRunningApplication();
    static BundleInfo readFromApplicationFolder(const QString& folder);
};

// share/brindleaf/bundle-info.json below an application folder.
QString bundleInfoPath(const QString& applicationFolder);
