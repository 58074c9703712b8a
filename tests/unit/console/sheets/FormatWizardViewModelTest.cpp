/*
 * Checks the view model of the format wizard, which first asks for the usage and then for a final
 * confirmation before erasing a drive. FormatWizardViewModel::make is a function of the drive, a
 * FormatWizardState and the language, so each test describes a moment in the wizard by its state
 * and needs no clicks to get there. The tests cover which controls are enabled, the texts that
 * tell the user what will be lost, the format choices, and when a failure is shown.
 */
#include "console/sheets/FormatWizardViewModel.h"

#include "support/PlatformFixture.h"

namespace {

class FormatWizardViewModelTest : public PlatformFixture {
protected:
    // The defaults leave 64 - 16 = 48 GB in use, the figure the warning and summary texts below
    // expect. Other sizes are passed only to test the percentage.
    static DiskVolume stick(qint64 total = 64'000'000'000, qint64 free = 16'000'000'000)
    {
        return DiskVolume({.id = "phys-sdd1-STICK", .bsdName = "sdd1", .name = "STICK", .fileSystem = FileSystemFormat::exfat,
                           .mountPoint = "/media/u/STICK", .totalBytes = total, .freeBytes = free, .isExternal = true,
                           .mountState = VolumeMountState::mountedReadWrite});
    }
    // Language and drive have defaults, so a test names just the state fields it is about; the
    // rest keep the defaults of FormatWizardState.
    static FormatWizardViewModel make(const FormatWizardState& state, AppLanguage language = AppLanguage::english)
    {
        return FormatWizardViewModel::make(stick(), state, language);
    }
};

TEST_F(FormatWizardViewModelTest, EachStepAndRunningStateEnablesOnlyWhatItMay)
{
    struct Case {
        int step;
        bool checked;
        bool running;
        QString title;
        bool closeEnabled, escapeCloses, backEnabled, finalEnabled, showsProgress;
    };
    const QString s1 = "Format External Drive — Step 1 of 2: Choose Usage";
    const QString s2 = "Final Confirmation — Step 2 of 2: About to Erase Drive";
    // Escape closes the wizard only on step 1, so a stray key press cannot dismiss the
    // confirmation, though its close button still works. The final button needs the box checked
    // and no format running. While one runs, closing and going back are blocked as well, and
    // progress is shown.
    const Case cases[] = {
        {1, false, false, s1, true, true, true, false, false},
        {2, false, false, s2, true, false, true, false, false},
        {2, true, false, s2, true, false, true, true, false},
        {2, true, true, s2, false, false, false, false, true},
        {2, false, true, s2, false, false, false, false, true}, // ticking while running enables nothing
        {7, true, false, s2, true, false, true, true, false},  // any step but 1 is the confirmation
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " checked " << c.checked << " running " << c.running);
        const auto vm = make({.step = c.step, .hasCheckedEraseConfirmation = c.checked, .isFormattingInProgress = c.running});
        EXPECT_EQ(vm.title, c.title);
        EXPECT_EQ(vm.closeEnabled, c.closeEnabled);
        EXPECT_EQ(vm.escapeCloses, c.escapeCloses);
        EXPECT_EQ(vm.backEnabled, c.backEnabled);
        EXPECT_EQ(vm.finalEnabled, c.finalEnabled);
        EXPECT_EQ(vm.showsProgress, c.showsProgress);
        // The box keeps showing its checked state while formatting runs, even though the final
        // button is disabled then.
        EXPECT_EQ(vm.acknowledgementSymbol, c.checked ? "checkmark.square.fill" : "square");
    }
}

TEST_F(FormatWizardViewModelTest, TheWarningNamesTheDriveAndWhatIsOnIt)
{
    const auto vm = make({});
    EXPECT_EQ(vm.warningTitle, "Warning: Formatting will permanently erase ALL data on \"STICK\"!");
    // The amount is the used space, not the capacity: 64 GB total less 16 GB free.
    EXPECT_EQ(vm.warningDescription,
              "All 48 GB of files currently on this drive will be permanently destroyed and cannot be recovered.");
    const auto zh = make({}, AppLanguage::zhHant);
    EXPECT_EQ(zh.warningTitle, "警告：格式化將永久清空「STICK」上的所有資料！");
}

TEST_F(FormatWizardViewModelTest, SummaryValuesTruncateThePercentAndShowTheNameAsTyped)
{
    struct Case {
        qint64 total, free;
        QString percent;
    };
    // Percentages are cut, not rounded. With 1 of 1000 bytes free, 99.9% is in use and shows as
    // 99%, so 100% appears only when nothing is free; 505 free leaves 49.5%, shown as 49%.
    const Case cases[] = {{1000, 1, "(99%)"}, {1000, 0, "(100%)"}, {1000, 1000, "(0%)"}, {1000, 505, "(49%)"}};
    for (const auto& c : cases)
        EXPECT_TRUE(FormatWizardViewModel::dataToDestroyValue(stick(c.total, c.free)).endsWith(" " + c.percent))
            << FormatWizardViewModel::dataToDestroyValue(stick(c.total, c.free)).toStdString();

    // Empty input falls back to the drive's current name, but three spaces do not count as empty
    // and are shown as they are. Nothing is trimmed, so the user sees exactly what was typed.
    const struct {
        QString typed;
        QString shown;
    } names[] = {{"", "exFAT — 「STICK」"}, {"   ", "exFAT — 「   」"}, {" New ", "exFAT — 「 New 」"}};
    // No format is set in this state, so the expected "exFAT" also fixes the default choice.
    for (const auto& n : names)
        EXPECT_EQ(make({.step = 2, .newVolumeName = n.typed}).summary.at(2).value, n.shown);

    // The last field of a row is true only for the data to be erased. 48 of 64 GB gives the 75%.
    const auto vm = make({.step = 2, .selectedFormat = FileSystemFormat::fat32, .newVolumeName = "CARD"});
    ASSERT_EQ(vm.summary.size(), 3);
    EXPECT_EQ(vm.summary[0], (FormatSummaryRow{"Target Drive to Erase", "STICK (/dev/sdd1 · 64 GB)", false}));
    EXPECT_EQ(vm.summary[1], (FormatSummaryRow{"Data to be Permanently Erased", "48 GB (75%)", true}));
    EXPECT_EQ(vm.summary[2], (FormatSummaryRow{"New Format & Volume Name", "FAT32 — 「CARD」", false}));
}

TEST_F(FormatWizardViewModelTest, ChoicesFollowTheSelectionAndTheAdvancedRowsOnlyWhileDisclosed)
{
    // The cards hold exFAT and NTFS in a fixed order; choosing NTFS moves the mark, not the card.
    auto vm = make({.selectedFormat = FileSystemFormat::ntfs});
    ASSERT_EQ(vm.cards.size(), 2);
    EXPECT_EQ(vm.cards[0].format, FileSystemFormat::exfat);
    EXPECT_FALSE(vm.cards[0].isSelected);
    EXPECT_EQ(vm.cards[0].radioSymbol, "circle");
    EXPECT_TRUE(vm.cards[1].isSelected);
    EXPECT_EQ(vm.cards[1].radioSymbol, "largecircle.fill.circle");
    EXPECT_FALSE(vm.advancedExpanded);
    EXPECT_EQ(vm.disclosureSymbol, "chevron.right");

    // APFS or FAT32 chosen, then collapsed: no card is selected, the summary keeps the choice.
    vm = make({.step = 1, .selectedFormat = FileSystemFormat::fat32, .showAdvancedOptions = false});
    EXPECT_FALSE(vm.cards[0].isSelected || vm.cards[1].isSelected);
    // Hiding the advanced rows must not reset the choice, or the confirmation would name a format
    // other than the one selected.
    EXPECT_TRUE(make({.step = 2, .selectedFormat = FileSystemFormat::fat32}).summary[2].value.startsWith("FAT32"));

    vm = make({.selectedFormat = FileSystemFormat::fat32, .showAdvancedOptions = true});
    EXPECT_TRUE(vm.advancedExpanded);
    EXPECT_EQ(vm.disclosureSymbol, "chevron.down");
    ASSERT_EQ(vm.advancedRows.size(), 2);
    EXPECT_EQ(vm.advancedRows[0].format, FileSystemFormat::apfs);
    EXPECT_EQ(vm.advancedRows[1].format, FileSystemFormat::fat32);
    EXPECT_TRUE(vm.advancedRows[1].isSelected);
}

TEST_F(FormatWizardViewModelTest, FormatsThisSystemCannotMakeAreShownDisabledWithTheReasonInBothLanguages)
{
    // Runs in every language, since whether a format can be made must not depend on the
    // translation.
    for (const AppLanguage language : allAppLanguages) {
        const auto vm = make({.showAdvancedOptions = true}, language);
        for (const auto& c : vm.cards) {
            EXPECT_TRUE(c.isEnabled) << rawValue(c.format).toStdString();
            EXPECT_TRUE(c.disabledReason.isEmpty());
        }
        // The references point into vm, which lives until the end of this pass of the loop.
        const FormatChoice& apfs = vm.advancedRows[0];
        const FormatChoice& fat32 = vm.advancedRows[1];
        EXPECT_FALSE(apfs.isEnabled);
        // The reason has to name the format that cannot be made and also exFAT, a choice that can.
        // Looking for these names alone works in both languages.
        EXPECT_TRUE(apfs.disabledReason.contains("APFS"));
        EXPECT_TRUE(apfs.disabledReason.contains("exFAT"));
        EXPECT_TRUE(fat32.isEnabled);
        EXPECT_TRUE(fat32.disabledReason.isEmpty());
        // The two badges are fixed text in both languages.
        EXPECT_EQ(apfs.badge, "APFS");
        EXPECT_EQ(fat32.badge, "FAT32");
    }
    // The loop would also accept one untranslated text for both languages, so the two reasons are
    // compared with each other here.
    EXPECT_NE(make({.showAdvancedOptions = true}).advancedRows[0].disabledReason,
              make({.showAdvancedOptions = true}, AppLanguage::zhHant).advancedRows[0].disabledReason);
}

TEST_F(FormatWizardViewModelTest, AFailureIsShownOnTheConfirmationStepUntilTheNextAttemptRuns)
{
    // The same message is passed in three times: it shows on step 2 while idle, and is held back
    // while a new attempt runs and on step 1. The state may therefore keep an old message without
    // it reappearing in the wrong place.
    const QString failure = "Could not format \"STICK\" as NTFS";
    EXPECT_EQ(make({.step = 2, .failureMessage = failure}).failureMessage, failure);
    EXPECT_FALSE(make({.step = 2, .isFormattingInProgress = true, .failureMessage = failure}).failureMessage);
    EXPECT_FALSE(make({.step = 1, .failureMessage = failure}).failureMessage);
}

TEST_F(FormatWizardViewModelTest, TheNameFieldShowsTheTextAndTheCurrentNameAsPlaceholder)
{
    // An empty field stays empty and the current name appears only as placeholder, so the fallback
    // name never becomes typed text.
    const auto vm = make({.newVolumeName = ""});
    EXPECT_EQ(vm.nameText, "");
    EXPECT_EQ(vm.namePlaceholder, "STICK");
    EXPECT_EQ(vm.nameLabel, "New Volume Name:");
    EXPECT_EQ(make({}, AppLanguage::zhHant).nextText, "下一步：進入最終確認…");
}

} // namespace
