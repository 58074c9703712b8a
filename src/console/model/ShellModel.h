#pragma once

#include "core/model/ToastKind.h"
#include "core/text/AppLanguage.h"
#include "core/text/DistributionTrack.h"
#include "ui/UiTint.h"

#include <QString>

#include <optional>

// The console window's own decisions as plain values: which page it shows, the detail
// column's placeholder and the toast line.

enum class ConsolePage { onboarding, console };

// The onboarding page shows only on the direct track while Full Disk Access is missing.
ConsolePage consolePage(DistributionTrack track, bool hasFullDiskAccess);

struct EmptyStateModel {
    QString title;    // "Brindleaf"
    QString subtitle; // No External Drives Detected
    QString hint;
    bool operator==(const EmptyStateModel&) const = default;
};
EmptyStateModel emptyStateModel(AppLanguage language);

struct ToastModel {
    bool isVisible = false;
    QString text;          // shown verbatim
    bool showsSpinner = false;
    QString symbol;        // when not a spinner
    UiTint symbolTint = UiTint::green;
    UiTint borderTint = UiTint::primary;
    double borderOpacity = 0.10;
    bool operator==(const ToastModel&) const = default;
};
ToastModel toastModel(const std::optional<QString>& statusToast, ToastKind kind);

// The toolbar's settings button.
struct ToolbarModel {
    QString settingsSymbol = QStringLiteral("gearshape");
    QString settingsHelp; // Preferences & Driver Status
    bool operator==(const ToolbarModel&) const = default;
};
ToolbarModel toolbarModel(AppLanguage language);
