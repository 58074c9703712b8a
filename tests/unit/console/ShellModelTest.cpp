/*
 * Checks the functions that decide what the console window shows around its volumes: which page
 * opens, how a toast looks, and the texts of the empty state and the toolbar. Each function takes
 * plain values and returns a model whose fields are compared directly. Symbol names are also
 * looked up in SystemSymbol, because a name without a painted glyph could match here and still
 * draw nothing.
 */
#include "console/model/ShellModel.h"
#include "ui/SystemSymbol.h"

#include <gtest/gtest.h>

TEST(ShellModelTest, PageChoice)
{
    // Of the four combinations, only the direct track with a failed probe leads to onboarding.
    EXPECT_EQ(consolePage(DistributionTrack::direct, false), ConsolePage::onboarding);
    EXPECT_EQ(consolePage(DistributionTrack::direct, true), ConsolePage::console);
    // The store track shows the console even when the probe fails.
    EXPECT_EQ(consolePage(DistributionTrack::appStore, false), ConsolePage::console);
    EXPECT_EQ(consolePage(DistributionTrack::appStore, true), ConsolePage::console);
}

TEST(ShellModelTest, ToastIconAndBorderByKind)
{
    // One row per toast kind. Success and progress share the faint 0.10 border in the primary
    // tint; warning and error take their own tint at 0.45.
    const struct {
        ToastKind kind;
        bool spinner;
        const char* symbol;
        UiTint symbolTint;
        UiTint border;
        double borderOpacity;
    } cases[] = {
        {ToastKind::success, false, "checkmark.circle.fill", UiTint::green, UiTint::primary, 0.10},
        {ToastKind::progress, true, "", UiTint::green, UiTint::primary, 0.10},
        {ToastKind::warning, false, "exclamationmark.triangle.fill", UiTint::orange, UiTint::orange, 0.45},
        {ToastKind::error, false, "xmark.octagon.fill", UiTint::red, UiTint::red, 0.45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        const ToastModel model = toastModel(QStringLiteral("Ejected \"STICK\""), c.kind);
        EXPECT_TRUE(model.isVisible);
        EXPECT_EQ(model.text, QStringLiteral("Ejected \"STICK\""));
        EXPECT_EQ(model.showsSpinner, c.spinner);
        EXPECT_EQ(model.symbol, QString::fromLatin1(c.symbol));
        // A progress toast has an empty symbol and a spinner in its place, so the tint in its row
        // is never compared and no glyph is looked up.
        if (!c.spinner) {
            EXPECT_EQ(model.symbolTint, c.symbolTint);
            EXPECT_TRUE(SystemSymbol::hasPaintedGlyph(model.symbol));
        }
        EXPECT_EQ(model.borderTint, c.border);
        EXPECT_DOUBLE_EQ(model.borderOpacity, c.borderOpacity);
    }
    // Without a text there is no toast, whatever the kind; the error kind does not force one to
    // appear.
    EXPECT_FALSE(toastModel(std::nullopt, ToastKind::error).isVisible);
}

TEST(ShellModelTest, EmptyStateAndToolbarFollowTheLanguage)
{
    const EmptyStateModel en = emptyStateModel(AppLanguage::english);
    const EmptyStateModel zh = emptyStateModel(AppLanguage::zhHant);
    EXPECT_EQ(en.title, QStringLiteral("Brindleaf"));
    EXPECT_EQ(en.subtitle, QStringLiteral("No External Drives Detected"));
    EXPECT_TRUE(en.hint.startsWith(QStringLiteral("Plug an NTFS, exFAT, or USB external drive")));
    EXPECT_EQ(zh.subtitle, QStringLiteral("尚未偵測到外接硬碟"));
    EXPECT_TRUE(zh.hint.startsWith(QStringLiteral("請將 NTFS、exFAT 或 USB 外接硬碟")));
    EXPECT_EQ(toolbarModel(AppLanguage::english).settingsHelp, QStringLiteral("Preferences & Driver Status"));
    EXPECT_TRUE(SystemSymbol::hasPaintedGlyph(toolbarModel(AppLanguage::english).settingsSymbol));
}
