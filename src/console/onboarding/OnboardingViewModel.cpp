/*
 * Turns a language and a permission answer into everything the Full Disk Access page shows. The
 * result holds plain values with no link back to its inputs, so a change of language or permission
 * needs a new call to make.
 */
#include "console/onboarding/OnboardingViewModel.h"

#include "core/text/L10n.h"

OnboardingViewModel OnboardingViewModel::make(AppLanguage language, bool hasFullDiskAccess)
{
    const L10n l10n{language};
    const bool chinese = language == AppLanguage::zhHant;
    OnboardingViewModel vm;
    vm.title = l10n.onboardingTitle();
    vm.subtitle = l10n.onboardingSubtitle();
    vm.languagePill = chinese ? QStringLiteral("中 / EN") : QStringLiteral("EN / 中");
    // The pill's short text says little when read aloud, so the button gets a spoken name that
    // tells what pressing it does.
    vm.languagePillAccessibleName = chinese ? QStringLiteral("切換介面語言") : QStringLiteral("Switch Interface Language");
    vm.dragCardTitle = l10n.onboardingDragCardTitle();
    vm.dragCardCaption = QStringLiteral("Brindleaf.app");
    vm.dragCardHint = l10n.onboardingDragCardHint();
    vm.steps = {
        {QStringLiteral("gearshape.fill"), UiTint::blue, l10n.onboardingStep1Title(), l10n.onboardingStep1Desc()},
        {QStringLiteral("hand.draw.fill"), UiTint::blue, l10n.onboardingStep2Title(), l10n.onboardingStep2Desc()},
        {QStringLiteral("checkmark.shield.fill"), UiTint::green, l10n.onboardingStep3Title(),
         l10n.onboardingStep3Desc()},
    };
    vm.openSettingsText = l10n.onboardingOpenSettingsButton();
    vm.revealText = l10n.onboardingRevealInFinder();
    // Flag, text and symbol all derive from the one answer, so they cannot disagree; the symbol
    // stays empty while access is missing.
    vm.isGranted = hasFullDiskAccess;
    vm.statusText = hasFullDiskAccess ? l10n.onboardingGrantedStatus() : l10n.onboardingWaitingStatus();
    vm.statusSymbol = hasFullDiskAccess ? QStringLiteral("checkmark.circle.fill") : QString();
    vm.checkAgainText = l10n.onboardingCheckNow();
    return vm;
}
