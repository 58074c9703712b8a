/*
 * Checks the onboarding page's texts and symbols, which OnboardingViewModel::make derives from the
 * language and whether the permission is granted. No state is kept between calls: a change of
 * either input means building a new view model.
 */
#include "console/onboarding/OnboardingViewModel.h"

#include <gtest/gtest.h>

namespace {

TEST(OnboardingViewModel, PillPutsTheCurrentLanguageFirst)
{
    EXPECT_EQ(OnboardingViewModel::make(AppLanguage::zhHant, false).languagePill, "中 / EN");
    EXPECT_EQ(OnboardingViewModel::make(AppLanguage::english, false).languagePill, "EN / 中");
}

TEST(OnboardingViewModel, FooterFollowsThePermission)
{
    const auto waiting = OnboardingViewModel::make(AppLanguage::english, false);
    EXPECT_FALSE(waiting.isGranted);
    EXPECT_EQ(waiting.statusText, "Waiting for Full Disk Access permission (will continue automatically)…");
    // The empty symbol is the signal for the spinner, so a symbol added to the waiting state would
    // change what the footer shows.
    EXPECT_TRUE(waiting.statusSymbol.isEmpty()) << "a spinner while waiting";
    const auto granted = OnboardingViewModel::make(AppLanguage::zhHant, true);
    EXPECT_TRUE(granted.isGranted);
    EXPECT_EQ(granted.statusText, "已取得完全取用磁碟權限，正在進入 Brindleaf…");
    EXPECT_EQ(granted.statusSymbol, "checkmark.circle.fill");
    EXPECT_EQ(granted.checkAgainText, "立即重新檢查");
}

TEST(OnboardingViewModel, ThreeStepsWithTheirSymbolsAndTints)
{
    const auto vm = OnboardingViewModel::make(AppLanguage::english, false);
    ASSERT_EQ(vm.steps.size(), 3);
    // The first step is compared as a whole, text included; for the other two only symbols, and
    // the last one's tint, are fixed.
    EXPECT_EQ(vm.steps[0], (OnboardingStep{"gearshape.fill", UiTint::blue, "1. Open Full Disk Access Settings",
                                           "Click the button below to jump straight to the Privacy & Security pane."}));
    EXPECT_EQ(vm.steps[1].symbol, "hand.draw.fill");
    EXPECT_EQ(vm.steps[2].symbol, "checkmark.shield.fill");
    EXPECT_EQ(vm.steps[2].tint, UiTint::green);
    EXPECT_EQ(vm.dragCardCaption, "Brindleaf.app");
    // The caption is the same in both languages because it is not translated.
    EXPECT_EQ(OnboardingViewModel::make(AppLanguage::zhHant, false).dragCardCaption, "Brindleaf.app");
}

} // namespace
