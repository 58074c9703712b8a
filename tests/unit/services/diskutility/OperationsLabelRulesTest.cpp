/*
 * Checks volume label rules in two steps: checkVolumeLabel turns a file system and a name into an
 * optional LabelRuleViolation, and labelRuleMessage turns a violation into a sentence in the app
 * language. The first test walks a table of names and compares the outcomes as text, so a failed
 * row prints both sides readably. The second builds its violations by hand, so the wording is
 * tested apart from the checker. The tests share no state, and the rows can stand in any order.
 */
#include "services/diskutility/VolumeLabelRules.h"

#include <gtest/gtest.h>

namespace {

using Problem = LabelProblem;

// An empty `expected` means the name must be accepted.
struct Case {
    FileSystemFormat fileSystem;
    QString name;
    std::optional<LabelRuleViolation> expected;
};

// Flattens all three fields, so the ones a case leaves unset are compared too: tooLong(11) must
// come back with an empty character and the limit 11, and a refused character must come back with
// the default limit.
std::string describe(const std::optional<LabelRuleViolation>& v)
{
    if (!v)
        return "fits";
    return "problem " + std::to_string(static_cast<int>(v->problem)) + " char '" + v->character.toStdString()
           + "' limit " + std::to_string(v->limit);
}

TEST(OperationsLabelRulesTest, EachFileSystemItsOwnLengthAndCharacters)
{
    const auto tooLong = [](int limit) { return LabelRuleViolation{.problem = Problem::tooLong, .limit = limit}; };
    const auto notAllowed = [](const QString& c) {
        return LabelRuleViolation{.problem = Problem::characterNotAllowed, .character = c};
    };
    const auto control = [](const QString& c) { return LabelRuleViolation{.problem = Problem::controlCharacter, .character = c}; };
    const LabelRuleViolation dash{.problem = Problem::leadingDash, .character = "-"};
    // Lengths count UTF-16 units, and U+1F600 takes two: five of them make 10 units and fit exFAT,
    // six make 12 and exceed 11. The FAT32 row with that character expects the whole pair back,
    // not half of it. "[X]" holds two refused brackets, and the first is the one reported.
    const Case cases[] = {
        // FAT32: eleven characters of plain ASCII.
        {FileSystemFormat::fat32, "BACKUP 2024", std::nullopt},
        {FileSystemFormat::fat32, "lower case", std::nullopt},
        {FileSystemFormat::fat32, "TWELVE CHARS", tooLong(11)},
        {FileSystemFormat::fat32, "A.B", notAllowed(".")},
        {FileSystemFormat::fat32, "Q\"T", notAllowed("\"")},
        {FileSystemFormat::fat32, "[X]", notAllowed("[")},
        {FileSystemFormat::fat32, "Caf\u00e9", notAllowed("\u00e9")},
        {FileSystemFormat::fat32, "A\U0001F600", notAllowed("\U0001F600")},
        {FileSystemFormat::fat32, "A\tB", control("\t")},
        // FAT pads labels on the right: a blank in front is refused, one inside is not.
        {FileSystemFormat::fat32, " LEAD", LabelRuleViolation{.problem = Problem::leadingBlank, .character = " "}},
        {FileSystemFormat::fat32, "A B ", std::nullopt},
        {FileSystemFormat::exfat, " Lead", std::nullopt},
        // exFAT: eleven UTF-16 units, any character but control ones.
        {FileSystemFormat::exfat, "Photos:2024", std::nullopt},
        {FileSystemFormat::exfat, "\u65b0\u7684\u540d\u5b57", std::nullopt},
        {FileSystemFormat::exfat, "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600", std::nullopt},
        {FileSystemFormat::exfat, "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600", tooLong(11)},
        {FileSystemFormat::exfat, "Twelve chars", tooLong(11)},
        {FileSystemFormat::exfat, "A\nB", control("\n")},
        {FileSystemFormat::exfat, "-V", dash},
        // NTFS: 128 units.
        {FileSystemFormat::ntfs, QString(128, 'n'), std::nullopt},
        {FileSystemFormat::ntfs, QString(129, 'n'), tooLong(128)},
        {FileSystemFormat::ntfs, "It's \"mine\" *?", std::nullopt},
        {FileSystemFormat::ntfs, QStringLiteral("A") + QChar(u'\0'), control(QString(QChar(u'\0')))},
        {FileSystemFormat::ntfs, "A\x7f", control("\x7f")},
        {FileSystemFormat::ntfs, "-f", dash},
        {FileSystemFormat::ntfs, "a-b", std::nullopt},
        // Empty names break no rule; file systems without rules here take anything.
        {FileSystemFormat::exfat, "", std::nullopt},
        {FileSystemFormat::apfs, QString(300, 'x'), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(checkVolumeLabel(c.fileSystem, c.name)), describe(c.expected))
            << rawValue(c.fileSystem).toStdString() << " \"" << c.name.toStdString() << "\"";
}

TEST(OperationsLabelRulesTest, MessagesNameTheRuleInBothLanguages)
{
    const LabelRuleViolation tooLong{.problem = Problem::tooLong, .limit = 11};
    EXPECT_EQ(labelRuleMessage(FileSystemFormat::exfat, tooLong, AppLanguage::english),
              "exFAT names can be at most 11 characters long");
    EXPECT_EQ(labelRuleMessage(FileSystemFormat::exfat, tooLong, AppLanguage::zhHant), "exFAT 名稱最多只能有 11 個字元");
    const LabelRuleViolation comma{.problem = Problem::characterNotAllowed, .character = ","};
    // Just the start is compared, so the rest of the sentence can change without breaking this
    // test; the limit and blank messages are compared whole.
    EXPECT_TRUE(labelRuleMessage(FileSystemFormat::fat32, comma, AppLanguage::english).startsWith("FAT32 names cannot contain \",\""));
    EXPECT_TRUE(labelRuleMessage(FileSystemFormat::fat32, comma, AppLanguage::zhHant).startsWith("FAT32 名稱不能包含「,」"));
    const LabelRuleViolation blank{.problem = Problem::leadingBlank, .character = " "};
    EXPECT_EQ(labelRuleMessage(FileSystemFormat::fat32, blank, AppLanguage::english), "FAT32 names cannot begin with a space");
    EXPECT_EQ(labelRuleMessage(FileSystemFormat::fat32, blank, AppLanguage::zhHant), "FAT32 名稱不能以空格開頭");
}

} // namespace
