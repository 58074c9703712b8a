#pragma once

#include <QString>

#include <functional>

class DiskMonitorService;

// What the settings sheet's Support tab needs of the update and issue-report services.
// The application installs the real services at start; until then (and in tests) the
// version is the build's own, updates are not offered and the buttons do nothing.
struct SupportServices {
    std::function<QString()> currentVersion;
    std::function<bool()> isSupportedDistribution;
    // A check the user asked for; it presents its own sheet.
    std::function<void()> checkForUpdates;
    // Opens the issue-report sheet with the monitor's diagnostics.
    std::function<void(DiskMonitorService&)> openFeedbackSheet;

    static const SupportServices& current();
    // Members left empty keep their defaults.
    static void install(SupportServices services);
};
