/*
 * Pins the text forms of two enums to an exact, case-sensitive match. Each test first walks a
 * table of raw strings, where an unknown one must give an empty optional instead of some default,
 * then turns every listed enum value into text and parses it back.
 */
#include "core/text/AppLanguage.h"
#include "core/text/DistributionTrack.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(AppLanguage, ParsesOnlyTheExactRawValues)
{
    const struct {
        const char* raw;
        std::optional<AppLanguage> expected;
    } cases[] = {
        {"zh-Hant", AppLanguage::zhHant},
        {"en", AppLanguage::english},
        {"zh-hant", std::nullopt},
        {"EN", std::nullopt},
        {"en ", std::nullopt},
        {"english", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(appLanguageFromRawValue(QString::fromUtf8(c.raw)), c.expected);
    }
    // The round trip reaches values the table above may lack, so a value added to the list must
    // work in both directions.
    for (auto language : allAppLanguages)
        EXPECT_EQ(appLanguageFromRawValue(rawValue(language)), language);
}

TEST(DistributionTrack, ParsesOnlyTheExactRawValues)
{
    const struct {
        const char* raw;
        std::optional<DistributionTrack> expected;
    } cases[] = {
        {"direct", DistributionTrack::direct},
        {"mas", DistributionTrack::appStore},
        {"appStore", std::nullopt},
        {"Direct", std::nullopt},
        {"MAS", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(distributionTrackFromRawValue(QString::fromUtf8(c.raw)), c.expected);
    }
    for (auto track : allDistributionTracks)
        EXPECT_EQ(distributionTrackFromRawValue(rawValue(track)), track);
}

} // namespace
