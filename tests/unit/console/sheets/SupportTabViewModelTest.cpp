/*
 * Checks how SupportTabViewModel::make describes updates and the NTFS engine from a language, a
 * self-update flag and an NTFSDriverEnvironment. The environment is filled in by hand, so the
 * results do not depend on what the test machine has installed. The engine rows have a fixed
 * order: kernel driver, FUSE, then the ntfs-3g tools.
 */
#include "console/sheets/SupportTabViewModel.h"

#include <gtest/gtest.h>

namespace {

TEST(SupportTabViewModel, UpdatesRowOnlyWhereTheApplicationUpdatesItself)
{
    // Both English calls get the same environment, so a difference in showsUpdatesRow can only
    // come from the second argument.
    NTFSDriverEnvironment env;
    EXPECT_TRUE(SupportTabViewModel::make(AppLanguage::english, true, env).showsUpdatesRow);
    EXPECT_FALSE(SupportTabViewModel::make(AppLanguage::english, false, env).showsUpdatesRow);
    const auto zh = SupportTabViewModel::make(AppLanguage::zhHant, true, env);
    EXPECT_EQ(zh.checkNowText, "立即檢查");
    EXPECT_EQ(zh.reportText, "回報問題");
    EXPECT_EQ(zh.engineSectionTitle, "底層 NTFS 引擎狀態");
}

TEST(SupportTabViewModel, EngineRowsTellWhatThisMachineReallyOffers)
{
    struct Case {
        const char* what;
        NTFSDriverEnvironment env;
        // symbol of each row, detail of each row
        QStringList symbols;
        QStringList details;
        bool engineError;
    };
    // A missing kernel driver or FUSE is only a note, while a missing ntfs-3g is an error.
    const QString ok = "checkmark.circle.fill", note = "info.circle.fill", bad = "xmark.circle.fill";
    // Fields left out of an environment keep their defaults. With both hasMacFUSE and goNfsv4Path
    // set, the second row reports FUSE; with the path alone it reports the NFS loopback and still
    // counts as ok. A missing ntfsfix changes the last row's detail but not its symbol.
    const Case cases[] = {
        {"everything",
         {.hasFSKitSupport = true, .hasMacFUSE = true, .ntfs3gPath = "/usr/bin/ntfs-3g", .ntfsfixPath = "/usr/bin/ntfsfix",
          .goNfsv4Path = "/x/go-nfsv4"},
         {ok, ok, ok}, {"Ready", "FUSE Active", "ntfs-3g · ntfsfix Ready"}, false},
        {"no kernel driver, nfs loopback only",
         {.hasFSKitSupport = false, .hasMacFUSE = false, .ntfs3gPath = "/usr/bin/ntfs-3g", .goNfsv4Path = "/x/go-nfsv4"},
         {note, ok, ok}, {"Not Installed", "NFS Loopback Active", "ntfs-3g Ready · no ntfsfix repair tool"}, false},
        {"nothing at all",
         {},
         {note, note, bad}, {"Not Installed", "No /dev/fuse", "Built-in ntfs-3g read/write engine not found"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto vm = SupportTabViewModel::make(AppLanguage::english, true, c.env);
        ASSERT_EQ(vm.engineRows.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(vm.engineRows[i].symbol, c.symbols[i]) << i;
            EXPECT_EQ(vm.engineRows[i].detail, c.details[i]) << i;
        }
        // Error flag, tint and availability must change together, or the row would contradict
        // itself.
        EXPECT_EQ(vm.engineRows[2].isError, c.engineError);
        EXPECT_EQ(vm.engineRows[2].tint, c.engineError ? UiTint::red : UiTint::green);
        EXPECT_EQ(vm.engineRows[2].isAvailable, !c.engineError);
    }
}

TEST(SupportTabViewModel, EngineRowsNameTheLinuxPartsInBothLanguages)
{
    const auto en = SupportTabViewModel::make(AppLanguage::english, true, {});
    const auto zh = SupportTabViewModel::make(AppLanguage::zhHant, true, {});
    EXPECT_EQ(en.engineRows[0].title, "Kernel NTFS Driver (ntfs3)");
    EXPECT_EQ(zh.engineRows[0].title, "Linux 核心 NTFS 驅動 (ntfs3)");
    EXPECT_TRUE(en.engineRows[1].title.contains("FUSE"));
    EXPECT_TRUE(zh.engineRows[1].title.contains("FUSE"));
    // Iterating over pointers avoids the copies that a braced list of the view models themselves
    // would make.
    for (const auto* vm : {&en, &zh}) {
        EXPECT_TRUE(vm->engineRows[2].title.contains("ntfs-3g"));
        EXPECT_TRUE(vm->engineRows[2].title.contains("ntfsfix"));
    }
    EXPECT_EQ(zh.engineRows[2].detail, "找不到內建 ntfs-3g 讀寫核心");
}

} // namespace
