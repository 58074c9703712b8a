/*
 * Exercises the interface texts through one English and one Chinese instance shared by the tests.
 * Plain texts are reached through the catalogue's list of member pointers, so a check there covers
 * whatever the list holds, while texts with inserted values are pinned by a table of lambdas that
 * run on both instances. Between the two, single wordings and special characters are compared with
 * literals. Many comparisons go through std::string, which lets a failed check print readable
 * UTF-8 text.
 */
#include "core/text/L10n.h"

#include <gtest/gtest.h>

#include <QChar>

#include <algorithm>
#include <functional>
#include <limits>
#include <set>
#include <string>

namespace {

const L10n english{AppLanguage::english};
const L10n chinese{AppLanguage::zhHant};

// True when at least one UTF-16 unit belongs to the Han script. Corner brackets and full-width
// punctuation are of the common script, so a text made only of them does not count as Chinese; an
// empty text gives false.
bool containsHan(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.script() == QChar::Script_Han; });
}

// Walks the whole catalogue rather than restating it: a missing language, a swapped pair of
// columns or a text pasted under two keys shows up here.
TEST(L10nCatalogue, EveryEntryHasItsOwnTextInBothLanguages)
{
    std::set<std::string> keys;
    for (const auto& entry : L10n::plainEntries()) {
        SCOPED_TRACE(entry.key);
        // insert reports false in second when the key is already in the set, so a repeated entry
        // fails here under its own trace.
        EXPECT_TRUE(keys.insert(entry.key).second) << "listed twice";

        // Each entry carries a pointer to a member function, so the same entry can be called on
        // either instance.
        const QString en = (english.*entry.text)();
        const QString zh = (chinese.*entry.text)();
        const std::string enText = en.toStdString();
        const std::string zhText = zh.toStdString();
        EXPECT_FALSE(enText.empty());
        EXPECT_FALSE(zhText.empty());
        // Equality with the trimmed form means no leading or trailing white space.
        EXPECT_EQ(enText, en.trimmed().toStdString());
        EXPECT_EQ(zhText, zh.trimmed().toStdString());
        EXPECT_FALSE(containsHan(en)) << enText;
        if (std::string(entry.key) == "appName") {
            EXPECT_EQ(enText, zhText); // the product name is not translated
        } else {
            // Differing is not enough on its own: a second English wording in the Chinese column
            // would differ too, so at least one Han character is required.
            EXPECT_NE(enText, zhText);
            EXPECT_TRUE(containsHan(zh)) << zhText;
        }
    }
    // The loop passes on an empty list, so three known keys are looked up to show that the
    // catalogue was really walked.
    EXPECT_TRUE(keys.count("menuOpenInFinder") && keys.count("popoverOpenInFinder") && keys.count("repairingVolume"));
}

TEST(L10nCatalogue, PopupActionsShareTheDriveMenuWording)
{
    // Equality between two methods would still hold if both changed together, so literals further
    // down pin some of the wordings as well.
    for (const L10n& l10n : {english, chinese}) {
        EXPECT_EQ(l10n.popoverOpenInFinder().toStdString(), l10n.menuOpenInFinder().toStdString());
        EXPECT_EQ(l10n.popoverCleanAndEject().toStdString(), l10n.menuEjectSelected().toStdString());
    }
    // The card's button keeps its own Chinese wording; only the popup follows the menu.
    EXPECT_EQ(english.cleanAndEject().toStdString(), "Clean & Eject");
    EXPECT_EQ(chinese.cleanAndEject().toStdString(), "純淨安全退出");
    EXPECT_EQ(english.popoverCleanAndEject().toStdString(), "Clean & Eject");
    EXPECT_EQ(chinese.popoverCleanAndEject().toStdString(), "清理並退出");
    EXPECT_EQ(chinese.popoverOpenInFinder().toStdString(), "在 Finder 中開啟");
}

// The typographic characters must arrive as single characters, not as their UTF-8 bytes.
TEST(L10nCatalogue, TypographicCharactersAreSingleCharacters)
{
    // U+2026 is one QChar, whereas its UTF-8 bytes E2 80 A6 taken one by one would give three, and
    // the comparison would fail.
    EXPECT_TRUE(chinese.popoverTesting() == QStringLiteral("測試中") + QChar(0x2026));
    EXPECT_TRUE(english.repairingVolume() == QStringLiteral("Repairing NTFS journal and remounting") + QChar(0x2026));
    EXPECT_TRUE(english.formatWizardStep1Title().contains(QChar(0x2014)));
    EXPECT_TRUE(english.formatOptionExfatBadge() == QStringLiteral("exFAT ") + QChar(0x00B7) + QStringLiteral(" Plug & Play"));
    EXPECT_TRUE(chinese.toggleAutoNTFSReadWrite().contains(QChar(0x300C)));
    EXPECT_EQ(english.toggleSleepGuardSub().toStdString(),
              "Prevents 'Disk Not Properly Ejected' warnings and NTFS corruption when closing your MacBook lid");
}

// One text builder with its arguments bound inside the lambda, so the same values go through both
// languages. The what text only labels a failure.
struct BuilderCase {
    const char* what;
    std::function<QString(const L10n&)> build;
    std::string english;
    std::string chinese;
};

const BuilderCase builderCases[] = {
    {"storage summary", [](const L10n& l) { return l.storageSummary("120 GB", "500 GB", "380 GB"); },
     "120 GB used of 500 GB (380 GB available)", "已使用 120 GB / 共 500 GB（可用 380 GB）"},
    {"values that look like placeholders are inserted unchanged",
     [](const L10n& l) { return l.storageSummary("{free}", "%1", "{total}"); },
     "{free} used of %1 ({total} available)", "已使用 {free} / 共 %1（可用 {total}）"},
    {"blocker title", [](const L10n& l) { return l.blockerAlertTitle("Preview"); },
     "Cannot Eject: In use by \"Preview\"", "無法立即退出：正被「Preview」佔用中"},
    {"blocker description",
     [](const L10n& l) { return l.blockerAlertDesc(4242, "/media/ann/WORK"); },
     "Process PID 4242 has open files on \"/media/ann/WORK\". Force releasing it will safely close the handle and "
     "eject.",
     "程序 PID 4242 正在存取「/media/ann/WORK」，直接拔除可能導致檔案損毀。"},
    {"negative process id keeps its sign",
     [](const L10n& l) { return l.blockerAlertDesc(std::numeric_limits<qint32>::min(), ""); },
     "Process PID -2147483648 has open files on \"\". Force releasing it will safely close the handle and eject.",
     "程序 PID -2147483648 正在存取「」，直接拔除可能導致檔案損毀。"},
    {"no ghost files ignores the size", [](const L10n& l) { return l.ghostFilesFoundBadge(0, "12 KB"); },
     "No Ghost Files", "無隱藏垃圾檔"},
    {"one ghost file stays plural", [](const L10n& l) { return l.ghostFilesFoundBadge(1, "4 KB"); },
     "1 Mac ghost files (4 KB)", "發現 1 個 Mac 隱藏垃圾檔 (4 KB)"},
    {"negative ghost count is not the empty case", [](const L10n& l) { return l.ghostFilesFoundBadge(-2, "0 B"); },
     "-2 Mac ghost files (0 B)", "發現 -2 個 Mac 隱藏垃圾檔 (0 B)"},
    {"speed rounds to whole numbers", [](const L10n& l) { return l.speedResultSummary(312.4, 198.6); },
     "Read 312 MB/s · Write 199 MB/s", "讀取 312 MB/s · 寫入 199 MB/s"},
    {"halves go to the even neighbour", [](const L10n& l) { return l.speedResultSummary(0.5, 1.5); },
     "Read 0 MB/s · Write 2 MB/s", "讀取 0 MB/s · 寫入 2 MB/s"},
    {"2.5 rounds down to 2", [](const L10n& l) { return l.speedResultSummary(2.5, 3.5); },
     "Read 2 MB/s · Write 4 MB/s", "讀取 2 MB/s · 寫入 4 MB/s"},
    {"any positive write is a write speed, even one that prints 0",
     [](const L10n& l) { return l.speedResultSummary(1234567.5, 0.0001); },
     "Read 1234568 MB/s · Write 0 MB/s", "讀取 1234568 MB/s · 寫入 0 MB/s"},
    {"zero write speed means read-only", [](const L10n& l) { return l.speedResultSummary(312.4, 0); },
     "Read 312 MB/s (Read-Only)", "讀取 312 MB/s（唯讀模式）"},
    {"negative write speed means read-only", [](const L10n& l) { return l.speedResultSummary(-3.6, -1); },
     "Read -4 MB/s (Read-Only)", "讀取 -4 MB/s（唯讀模式）"},
    {"unknown write speed means read-only",
     [](const L10n& l) { return l.speedResultSummary(88, std::numeric_limits<double>::quiet_NaN()); },
     "Read 88 MB/s (Read-Only)", "讀取 88 MB/s（唯讀模式）"},
    {"format warning title", [](const L10n& l) { return l.formatRedWarningTitle("BACKUP \"old\""); },
     "Warning: Formatting will permanently erase ALL data on \"BACKUP \"old\"\"!",
     "警告：格式化將永久清空「BACKUP \"old\"」上的所有資料！"},
    {"format warning description", [](const L10n& l) { return l.formatRedWarningDesc("1.2 TB"); },
     "All 1.2 TB of files currently on this drive will be permanently destroyed and cannot be recovered.",
     "此硬碟目前存放的 1.2 TB 檔案與資料夾將被徹底抹除且無法復原，請務必確認已備份重要資料。"},
    {"popup leftover count has no zero case", [](const L10n& l) { return l.popoverGhostCount(0); },
     "0 leftover files", "0 個殘留檔"},
    {"popup leftover count of one stays plural", [](const L10n& l) { return l.popoverGhostCount(1); },
     "1 leftover files", "1 個殘留檔"},
    {"counts have no grouping separator", [](const L10n& l) { return l.popoverGhostCount(1000); },
     "1000 leftover files", "1000 個殘留檔"},
    {"popup free space", [](const L10n& l) { return l.popoverRemaining("12.3 GB"); }, "12.3 GB free",
     "剩餘 12.3 GB"},
    {"popup speed", [](const L10n& l) { return l.popoverSpeedShort(312.4, 198.6); }, "R 312 / W 199 MB/s",
     "讀 312 / 寫 199 MB/s"},
    {"popup speed of a read-only volume", [](const L10n& l) { return l.popoverSpeedShort(44.5, 0); }, "R 44 MB/s",
     "讀 44 MB/s"},
    {"eject prompt", [](const L10n& l) { return l.ejectPromptTitle(3); },
     "Remove 3 leftover files before ejecting", "退出前將清除 3 個殘留檔"},
    {"eject prompt with nothing to remove", [](const L10n& l) { return l.ejectPromptTitle(0); },
     "Remove 0 leftover files before ejecting", "退出前將清除 0 個殘留檔"},
    {"preview overflow", [](const L10n& l) { return l.ghostPreviewMore(4); }, "4 more not shown",
     "另有 4 個未列出"},
    {"counts beyond 32 bits print exactly", [](const L10n& l) { return l.ghostPreviewMore(9007199254740993LL); },
     "9007199254740993 more not shown", "另有 9007199254740993 個未列出"},
};

TEST(L10nBuilders, BuildTheirTextInEachLanguage)
{
    for (const auto& c : builderCases) {
        SCOPED_TRACE(c.what);
        // The bare names are the two L10n instances; the members of c are the expected texts.
        EXPECT_EQ(c.build(english).toStdString(), c.english);
        EXPECT_EQ(c.build(chinese).toStdString(), c.chinese);
    }
}

} // namespace
