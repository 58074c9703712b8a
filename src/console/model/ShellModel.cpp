/*
 * Turns plain inputs into the values the console window draws: which page fills it, the
 * placeholder for no drives, the toast and the settings button's help text. Each function stands
 * alone and builds its result from its arguments, with no state kept here between calls.
 */
#include "console/model/ShellModel.h"

#include "console/model/InlineText.h"
#include "core/text/L10n.h"

ConsolePage consolePage(DistributionTrack track, bool hasFullDiskAccess)
{
    // A track other than direct gets the console even without the permission.
    return track == DistributionTrack::direct && !hasFullDiskAccess ? ConsolePage::onboarding : ConsolePage::console;
}

EmptyStateModel emptyStateModel(AppLanguage language)
{
    return {.title = QStringLiteral("Brindleaf"),
            .subtitle = L10n{language}.noExternalDrivesTitle(),
            .hint = pickText(language,
                             QStringLiteral("Plug an NTFS, exFAT, or USB external drive into your Mac to manage it here."),
                             QStringLiteral("請將 NTFS、exFAT 或 USB 外接硬碟插入您的 Mac，系統將自動偵測並顯示於此。"))};
}

ToastModel toastModel(const std::optional<QString>& statusToast, ToastKind kind)
{
    ToastModel model;
    // No toast gives the hidden defaults, while a present but empty string still gives a visible
    // toast.
    if (!statusToast)
        return model;
    model.isVisible = true;
    model.text = *statusToast;
    switch (kind) {
    case ToastKind::success:
        model.symbol = QStringLiteral("checkmark.circle.fill");
        model.symbolTint = UiTint::green;
        break;
    // The symbol stays empty here, and the border keeps its default tint and 0.10 opacity, as it
    // does for success.
    case ToastKind::progress:
        model.showsSpinner = true;
        break;
    case ToastKind::warning:
        model.symbol = QStringLiteral("exclamationmark.triangle.fill");
        model.symbolTint = UiTint::orange;
        model.borderTint = UiTint::orange;
        model.borderOpacity = 0.45;
        break;
    case ToastKind::error:
        model.symbol = QStringLiteral("xmark.octagon.fill");
        model.symbolTint = UiTint::red;
        model.borderTint = UiTint::red;
        model.borderOpacity = 0.45;
        break;
    }
    return model;
}

ToolbarModel toolbarModel(AppLanguage language)
{
    return {.settingsHelp = L10n{language}.settingsTitle()};
}
