/*
 * Checks a proposed volume name against the rules of its file system and words the first broken
 * rule for the user. One table of length limits also decides which file systems have rules at all.
 * The check returns the problem with the character or limit it concerns, and the message function
 * turns that into a sentence in the chosen language.
 */
#include "services/diskutility/VolumeLabelRules.h"

namespace {

// dosfstools refuses these in a FAT label.
const QString kFatForbidden = QStringLiteral("*?.,;:/\\|+=<>[]\"");

// 0 means the format has no rules here: hasLabelRules reads it that way, and checkVolumeLabel then
// accepts every name.
int lengthLimit(FileSystemFormat fileSystem)
{
    switch (fileSystem) {
    case FileSystemFormat::fat32: return 11;
    case FileSystemFormat::exfat: return 11;
    case FileSystemFormat::ntfs: return 128;
    default: return 0;
    }
}

bool isControl(QChar c)
{
    // The category test adds U+0080 to U+009F, which the two numeric tests miss.
    return c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control;
}

} // namespace

bool hasLabelRules(FileSystemFormat fileSystem)
{
    return lengthLimit(fileSystem) > 0;
}

std::optional<LabelRuleViolation> checkVolumeLabel(FileSystemFormat fileSystem, const QString& name)
{
    if (!hasLabelRules(fileSystem))
        return std::nullopt;
    // The whole name is searched before the other rules, so a leading dash followed later by a tab
    // is reported as a control character.
    for (const QChar c : name)
        if (isControl(c))
            return LabelRuleViolation{.problem = LabelProblem::controlCharacter, .character = QString(c)};
    if (name.startsWith(QLatin1Char('-')))
        return LabelRuleViolation{.problem = LabelProblem::leadingDash, .character = QStringLiteral("-")};
    if (fileSystem == FileSystemFormat::fat32) {
        // FAT pads labels with blanks on the right; one on the left is refused by the tools.
        if (name.startsWith(QLatin1Char(' ')))
            return LabelRuleViolation{.problem = LabelProblem::leadingBlank, .character = QStringLiteral(" ")};
        for (qsizetype i = 0; i < name.size(); ++i) {
            const QChar c = name[i];
            // Control characters, 0x7f included, have already returned, so this leaves printable
            // ASCII minus the forbidden set.
            if (c.unicode() > 0x7e || kFatForbidden.contains(c)) {
                // A character outside the basic plane is shown whole, not as half a pair.
                const qsizetype width = c.isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
                return LabelRuleViolation{.problem = LabelProblem::characterNotAllowed, .character = name.mid(i, width)};
            }
        }
    }
    // QString counts UTF-16 code units, which is what exFAT and NTFS store.
    const int limit = lengthLimit(fileSystem);
    // Exactly the limit still fits. A character outside the basic plane counts twice, so six of
    // them make 12 units and break the exFAT limit of 11.
    if (name.size() > limit)
        return LabelRuleViolation{.problem = LabelProblem::tooLong, .limit = limit};
    return std::nullopt;
}

QString labelRuleMessage(FileSystemFormat fileSystem, const LabelRuleViolation& violation, AppLanguage language)
{
    const bool chinese = language == AppLanguage::zhHant;
    const QString format = rawValue(fileSystem);
    switch (violation.problem) {
    case LabelProblem::controlCharacter:
        return chinese ? QStringLiteral("名稱不能包含換行、定位字元或其他控制字元")
                       : QStringLiteral("A name cannot contain line breaks, tabs or other control characters");
    case LabelProblem::leadingDash:
        return chinese ? QStringLiteral("名稱不能以「-」開頭") : QStringLiteral("A name cannot begin with \"-\"");
    case LabelProblem::characterNotAllowed:
        return chinese ? QStringLiteral("%1 名稱不能包含「%2」（只能使用英文字母、數字與空格等基本符號）")
                             .arg(format, violation.character)
                       : QStringLiteral("%1 names cannot contain \"%2\" (only English letters, digits, spaces and "
                                        "basic symbols)")
                             .arg(format, violation.character);
    case LabelProblem::leadingBlank:
        return chinese ? QStringLiteral("%1 名稱不能以空格開頭").arg(format)
                       : QStringLiteral("%1 names cannot begin with a space").arg(format);
    case LabelProblem::tooLong:
        return chinese ? QStringLiteral("%1 名稱最多只能有 %2 個字元").arg(format).arg(violation.limit)
                       : QStringLiteral("%1 names can be at most %2 characters long").arg(format).arg(violation.limit);
    }
    // Each problem returns above. With no default label, the compiler can warn when a new one
    // lacks a case.
    return {};
}
