/*
 * Builds the rename sheet's texts and Save state afresh from the volume, the typed text and a busy
 * flag, keeping nothing between calls.
 */
#include "console/sheets/RenameSheetViewModel.h"

#include "core/text/L10n.h"
#include "services/diskutility/VolumeLabelRules.h"

RenameSheetViewModel RenameSheetViewModel::make(const DiskVolume& volume, const QString& inputText, bool isRenaming,
                                                AppLanguage language)
{
    const L10n l10n{language};
    RenameSheetViewModel vm;
    vm.title = l10n.renameSheetTitle();
    vm.volumeLine = volume.name + QStringLiteral(" · /dev/") + volume.bsdName;
    vm.placeholder = l10n.renameFieldPlaceholder();
    vm.text = inputText;
    vm.cancelText = l10n.cancelAction();
    vm.saveText = l10n.confirmRenameAction();

    // The rename uses the trimmed text, so that is what the rules are checked against.
    const QString trimmed = inputText.trimmed();
    if (const auto violation = checkVolumeLabel(volume.fileSystem, trimmed))
        vm.ruleMessage = labelRuleMessage(volume.fileSystem, *violation, language);
    // Blank input is refused here without needing a rule message. Typing "  USB " is judged as
    // "USB", while the field keeps the spaces as typed.
    vm.saveEnabled = !trimmed.isEmpty() && !vm.ruleMessage && !isRenaming;
    return vm;
}
