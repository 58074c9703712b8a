#pragma once

#include "core/model/FileSystemFormat.h"
#include "core/text/AppLanguage.h"

#include <QString>

#include <optional>

// What each file system allows as a volume name, checked before a drive is erased or
// renamed so that a name the file-system tool would reject, cut short or read as an option
// never gets that far.
//   FAT32: at most 11 characters of printable ASCII, none of * ? . , ; : / \ | + = < > [ ] "
//   exFAT: at most 11 UTF-16 code units
//   NTFS:  at most 128 UTF-16 code units
// For all three: no control characters (line breaks, tabs), and no "-" at the start, which
// the relabelling tools would take for an option. An empty name breaks no rule.
enum class LabelProblem { controlCharacter, leadingDash, characterNotAllowed, tooLong, leadingBlank };

struct LabelRuleViolation {
    LabelProblem problem = LabelProblem::tooLong;
    QString character; // the offending character, for controlCharacter and characterNotAllowed
    int limit = 0;     // the length limit, for tooLong

    bool operator==(const LabelRuleViolation&) const = default;
};

// The file systems whose rules are known here: NTFS, exFAT and FAT32.
bool hasLabelRules(FileSystemFormat fileSystem);

// The first rule the name breaks; nothing when it fits (or the file system has no rules here).
std::optional<LabelRuleViolation> checkVolumeLabel(FileSystemFormat fileSystem, const QString& name);

// One sentence that tells the user what to change.
QString labelRuleMessage(FileSystemFormat fileSystem, const LabelRuleViolation& violation, AppLanguage language);
