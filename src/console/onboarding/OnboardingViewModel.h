#pragma once

#include "ui/UiTint.h"
#include "core/text/AppLanguage.h"

#include <QList>
#include <QString>

// What the Full Disk Access page shows for the current language and permission answer.
struct OnboardingStep {
    QString symbol;
    UiTint tint = UiTint::blue;
    QString title;
    QString description;

    bool operator==(const OnboardingStep&) const = default;
};

struct OnboardingViewModel {
    QString title;
    QString subtitle;
    QString languagePill; // the current language first: "中 / EN" or "EN / 中"
    QString languagePillAccessibleName;
    QString dragCardTitle;
    QString dragCardCaption; // "Brindleaf.app", whatever the application folder is called
    QString dragCardHint;
    QList<OnboardingStep> steps;
    QString openSettingsText;
    QString revealText;
    bool isGranted = false;
    QString statusText;
    QString statusSymbol; // "checkmark.circle.fill" once granted; a spinner while waiting
    QString checkAgainText;

    static OnboardingViewModel make(AppLanguage language, bool hasFullDiskAccess);
};
