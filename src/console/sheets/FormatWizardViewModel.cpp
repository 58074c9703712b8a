/*
 * Works out what the format wizard shows from a volume, a state snapshot and a language. make
 * fills the fields of both steps whichever is current, while the step and the running flag decide
 * which ways out are open. The format entries share one builder, and two static helpers word the
 * summary values so that they can also be called on their own.
 */
#include "console/sheets/FormatWizardViewModel.h"

#include "core/text/L10n.h"
#include "services/diskutility/CreatableFormats.h"

#include <cmath>

namespace {

FormatChoice choice(FileSystemFormat format, QString title, QString badge, QString description,
                    const FormatWizardState& state, AppLanguage language, UiTint accent)
{
    // Selection and availability are independent: a selected format that this system cannot create
    // stays marked but disabled.
    const bool selected = state.selectedFormat == format;
    return FormatChoice{.format = format,
                        .title = std::move(title),
                        .badge = std::move(badge),
                        .description = std::move(description),
                        .isSelected = selected,
                        .isEnabled = canCreateFileSystem(format),
                        .disabledReason = cannotCreateReason(format, language),
                        .radioSymbol = selected ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle"),
                        .accent = accent};
}

} // namespace

QString FormatWizardViewModel::targetFormatValue(const DiskVolume& volume, FileSystemFormat format,
                                                 const QString& typedName)
{
    // An empty name falls back to the volume's present one, the same name the field shows as its
    // placeholder. For a volume "USB" with nothing typed the value ends in 「USB」; a name made of
    // spaces counts as typed.
    const QString name = typedName.isEmpty() ? volume.name : typedName;
    return rawValue(format) + QStringLiteral(" — 「") + name + QStringLiteral("」");
}

QString FormatWizardViewModel::dataToDestroyValue(const DiskVolume& volume)
{
    // usedPercentage is taken as a fraction. Truncating keeps a nearly full volume below 100:
    // 0.996 gives 99.6 and then 99, where rounding would say 100%.
    const auto percent = static_cast<qint64>(std::trunc(volume.usedPercentage() * 100));
    return volume.formattedUsed() + QStringLiteral(" (") + QString::number(percent) + QStringLiteral("%)");
}

FormatWizardViewModel FormatWizardViewModel::make(const DiskVolume& volume, const FormatWizardState& state,
                                                  AppLanguage language)
{
    const L10n l10n{language};
    FormatWizardViewModel vm;
    // Any step other than 1 counts as the confirmation.
    vm.isConfirmationStep = state.step != 1;
    vm.title = vm.isConfirmationStep ? l10n.formatWizardStep2Title() : l10n.formatWizardStep1Title();
    vm.warningTitle = l10n.formatRedWarningTitle(volume.name);
    vm.warningDescription = l10n.formatRedWarningDesc(volume.formattedUsed());
    vm.closeEnabled = !state.isFormattingInProgress;
    vm.closeAccessibleName = language == AppLanguage::zhHant ? QStringLiteral("關閉") : QStringLiteral("Close");
    // Escape is stricter than the close button: on the confirmation step it is refused, while the
    // button works there until a format runs.
    vm.escapeCloses = !vm.isConfirmationStep && !state.isFormattingInProgress;

    vm.usageQuestion = l10n.formatUsageQuestion();
    // The order matters, since the view pairs these entries with its buttons by position; the same
    // holds for the advanced rows.
    vm.cards = {
        choice(FileSystemFormat::exfat, l10n.formatOptionExfatTitle(), l10n.formatOptionExfatBadge(),
               l10n.formatOptionExfatDesc(), state, language, UiTint::blue),
        choice(FileSystemFormat::ntfs, l10n.formatOptionNtfsTitle(), l10n.formatOptionNtfsBadge(),
               l10n.formatOptionNtfsDesc(), state, language, UiTint::blue),
    };
    vm.disclosureText = l10n.showAdvancedFormatsToggle();
    vm.advancedExpanded = state.showAdvancedOptions;
    vm.disclosureSymbol = state.showAdvancedOptions ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
    vm.advancedRows = {
        choice(FileSystemFormat::apfs, l10n.formatOptionApfsTitle(), QStringLiteral("APFS"), {}, state, language,
               UiTint::orange),
        choice(FileSystemFormat::fat32, l10n.formatOptionFat32Title(), QStringLiteral("FAT32"), {}, state, language,
               UiTint::orange),
    };
    vm.nameLabel = l10n.formatNewVolumeNameLabel();
    vm.namePlaceholder = volume.name;
    vm.nameText = state.newVolumeName;
    vm.cancelText = l10n.cancelAction();
    vm.nextText = l10n.formatNextStepButton();

    vm.summary = {
        {l10n.formatSummaryTargetDrive(),
         volume.name + QStringLiteral(" (/dev/") + volume.bsdName + QStringLiteral(" · ") + volume.formattedTotal()
             + QStringLiteral(")"),
         false},
        {l10n.formatSummaryDataToDestroy(), dataToDestroyValue(volume), true},
        {l10n.formatSummaryTargetFormat(), targetFormatValue(volume, state.selectedFormat, state.newVolumeName), false},
    };
    vm.acknowledgementText = l10n.formatMandatoryCheckboxLabel();
    vm.acknowledgementChecked = state.hasCheckedEraseConfirmation;
    vm.acknowledgementSymbol =
        state.hasCheckedEraseConfirmation ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square");
    vm.backText = l10n.formatBackStepButton();
    vm.backEnabled = !state.isFormattingInProgress;
    vm.finalText = l10n.formatFinalDestructiveButton();
    // With the tick set and a format running this is false, which blocks a second start.
    vm.finalEnabled = state.hasCheckedEraseConfirmation && !state.isFormattingInProgress;
    vm.showsProgress = state.isFormattingInProgress;
    // Left unset on step 1 and during a run, so an old failure is not shown once the user goes
    // back or tries again.
    if (vm.isConfirmationStep && !state.isFormattingInProgress)
        vm.failureMessage = state.failureMessage;
    return vm;
}
