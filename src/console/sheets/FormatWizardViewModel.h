#pragma once

#include "ui/UiTint.h"
#include "core/model/DiskVolume.h"
#include "core/model/FileSystemFormat.h"
#include "core/text/AppLanguage.h"

#include <QList>
#include <QString>

#include <optional>

// What the format wizard shows, computed from the volume handed to it and the monitor's
// wizard state. The wizard keeps no state of its own: every value here is re-read from
// the monitor and the language whenever one of them changes.
struct FormatWizardState {
    int step = 1; // 1 = choose usage, anything else = erase confirmation
    FileSystemFormat selectedFormat = FileSystemFormat::exfat;
    QString newVolumeName;
    bool showAdvancedOptions = false;
    bool hasCheckedEraseConfirmation = false;
    bool isFormattingInProgress = false;
    std::optional<QString> failureMessage;
};

// One format the user can pick: a card (exFAT, NTFS) or an advanced row (APFS, FAT32).
struct FormatChoice {
    FileSystemFormat format = FileSystemFormat::exfat;
    QString title;
    QString badge;
    QString description; // cards only
    bool isSelected = false;
    bool isEnabled = true;
    QString disabledReason; // shown under a choice this system cannot make
    QString radioSymbol;    // "largecircle.fill.circle" or "circle"
    UiTint accent = UiTint::blue;

    bool operator==(const FormatChoice&) const = default;
};

struct FormatSummaryRow {
    QString label;
    QString value;
    bool isHighlightRed = false;

    bool operator==(const FormatSummaryRow&) const = default;
};

struct FormatWizardViewModel {
    bool isConfirmationStep = false;
    QString title;
    QString warningTitle;
    QString warningDescription;

    // The close button: shown on both steps, disabled while a format runs.
    bool closeEnabled = true;
    QString closeAccessibleName;
    // Escape and the window's own close act as Cancel only on the first step: the
    // confirmation step binds nothing to Escape, and a running format cannot be left.
    bool escapeCloses = true;

    // Step 1.
    QString usageQuestion;
    QList<FormatChoice> cards;
    QString disclosureText;
    QString disclosureSymbol; // "chevron.down" when open, "chevron.right" when closed
    bool advancedExpanded = false;
    QList<FormatChoice> advancedRows; // APFS, FAT32: shown only while expanded
    QString nameLabel;
    QString namePlaceholder;
    QString nameText;
    QString cancelText;
    QString nextText;

    // Step 2.
    QList<FormatSummaryRow> summary;
    QString acknowledgementText;
    bool acknowledgementChecked = false;
    QString acknowledgementSymbol; // "checkmark.square.fill" or "square"
    QString backText;
    bool backEnabled = true;
    QString finalText;
    bool finalEnabled = false;
    bool showsProgress = false;
    std::optional<QString> failureMessage;

    static FormatWizardViewModel make(const DiskVolume& volume, const FormatWizardState& state, AppLanguage language);
    // "{raw value} — 「{name}」", the name as typed unless empty.
    static QString targetFormatValue(const DiskVolume& volume, FileSystemFormat format, const QString& typedName);
    // "{used} ({whole percent}%)", truncated toward zero.
    static QString dataToDestroyValue(const DiskVolume& volume);
};
