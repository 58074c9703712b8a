#pragma once

#include "core/settings/AppSettings.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/InMemoryUserDefaults.h"

#include <gtest/gtest.h>

// Puts in-memory user defaults and desktop fakes under the code being tested and gives
// every test a freshly read settings object.
class PlatformFixture : public ::testing::Test {
protected:
    void SetUp() override { installPlatform(); }
    void TearDown() override
    {
        AppSettings::resetSharedForTesting();
    }

    // Replaces the platform (for example with other stored values) and re-reads the settings.
    void installPlatform(QVariantMap storedDefaults = {}, QStringList languages = {QStringLiteral("en-US")},
                         std::optional<bool> systemNetworkStores = std::nullopt)
    {
        AppSettings::resetSharedForTesting();
        defaults = std::make_shared<platform::InMemoryUserDefaults>(std::move(storedDefaults));
        loginItem = std::make_shared<platform::RecordingLoginItem>();
        networkStores = std::make_shared<platform::FakeNetworkStoresDefault>(systemNetworkStores);
        platform::UserDefaults::install(defaults);
        platform::PreferredLanguages::install(std::make_shared<platform::FixedPreferredLanguages>(std::move(languages)));
        platform::LoginItem::install(loginItem);
        platform::NetworkStoresDefault::install(networkStores);
    }

    std::shared_ptr<platform::InMemoryUserDefaults> defaults;
    std::shared_ptr<platform::RecordingLoginItem> loginItem;
    std::shared_ptr<platform::FakeNetworkStoresDefault> networkStores;
};
