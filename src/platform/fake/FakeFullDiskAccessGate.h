/*
 * Reports locations fixed at construction and counts requests to open the settings or reveal the
 * application instead of acting on them. The counters and applicationPath are public and unlocked,
 * so they must not be used from several threads at once.
 */
#pragma once

#include "platform/FullDiskAccessGate.h"

namespace platform {

// A permission gate whose protected files are wherever the test puts them.
class FakeFullDiskAccessGate final : public FullDiskAccessGate {
public:
    // No default is given: a test must choose, and passing nothing makes protectedFileLocations()
    // return nothing.
    explicit FakeFullDiskAccessGate(std::optional<ProtectedFileLocations> locations)
        : m_locations(std::move(locations))
    {
    }

    std::optional<ProtectedFileLocations> protectedFileLocations() const override { return m_locations; }
    void openSettingsPane() override { ++settingsPaneOpenings; }
    void revealApplication() override { ++applicationReveals; }
    QString applicationLocation() const override { return applicationPath; }

    int settingsPaneOpenings = 0;
    int applicationReveals = 0;
    QString applicationPath = QStringLiteral("/opt/Brindleaf.app");

private:
    std::optional<ProtectedFileLocations> m_locations;
};

} // namespace platform
