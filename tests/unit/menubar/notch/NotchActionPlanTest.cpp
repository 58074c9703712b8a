/*
 * Checks how a pressed card button is turned into a plan: the progress texts to show, whether the
 * application is activated, and which call follows. The action, the language and the
 * automatic-clean setting go in as plain arguments and the returned plan is compared part by part,
 * so no controller, monitor or clock takes part. One table runs the buttons in two languages, and
 * a second test covers a volume without a mount point.
 */
#include "NotchTestVolumes.h"

#include "support/PlatformFixture.h"
#include "menubar/notch/NotchActionPlan.h"

namespace {

constexpr auto en = AppLanguage::english;
constexpr auto zh = AppLanguage::zhHant;
using Plan = NotchActionPlan;

} // namespace

using NotchActionPlanTest = PlatformFixture;

// The language may change the texts but not the operation, so the English and Chinese plans are
// compared with the same expected call. Activation is checked on the English plan.
TEST_F(NotchActionPlanTest, ProgressCardActivationAndCallOfEachButton)
{
    const DiskVolume stick = notchVolume(QStringLiteral("STICK"));
    const DiskVolume other = notchVolume(QStringLiteral("OTHER"));
    // The texts are spelled out here instead of being fetched from the translation helpers, so a
    // changed wording makes a row fail.
    const struct {
        const char* button;
        HUDAction action;
        // The automatic-clean setting matters for CleanEject: true gives the subtitle about hidden
        // files, false the one about plain unmounting. ConfirmEjectAll carries its own answer,
        // which wins over the setting: clean = true with the setting off still expects the
        // cleaning subtitle and EjectAll{true}.
        bool autoClean;
        // No value means the button brings up no progress card, as with opening a folder.
        std::optional<Plan::ProgressTexts> english;
        std::optional<Plan::ProgressTexts> chinese;
        // True in the rows that enable or repair, whose texts ask the user to authenticate; false
        // for opening a folder and for ejecting.
        bool activates;
        // Compared as a whole, so the kind of operation and the volumes or flag inside it must
        // both match.
        Plan::Call call;
    } cases[] = {
        {"open finder", {HUDAction::OpenFinder{stick}}, true, std::nullopt, std::nullopt, false,
         Plan::OpenFolder{stick.mountPoint}},
        {"enable", {HUDAction::EnableReadWrite{stick}}, true,
         Plan::ProgressTexts{QStringLiteral("Enabling NTFS Read/Write..."), QStringLiteral("STICK"),
                             QStringLiteral("Authenticate with Touch ID or password to mount Read/Write")},
         Plan::ProgressTexts{QStringLiteral("正在啟用 NTFS 讀寫..."), QStringLiteral("STICK"),
                             QStringLiteral("請透過 Touch ID 或系統密碼授權以掛載可讀寫模式")},
         true, Plan::ToggleReadWrite{{stick}}},
        {"enable all", {HUDAction::EnableAllReadWrite{{stick, other}}}, true,
         Plan::ProgressTexts{QStringLiteral("Enabling NTFS Read/Write..."), QStringLiteral("2 Volumes"),
                             QStringLiteral("Authenticate with Touch ID or password to enable all volumes")},
         Plan::ProgressTexts{QStringLiteral("正在批次啟用 NTFS 讀寫..."), QStringLiteral("共 2 個磁區"),
                             QStringLiteral("請透過 Touch ID 或系統密碼授權，完成後將自動更新狀態")},
         true, Plan::ToggleReadWrite{{stick, other}}},
        {"repair", {HUDAction::RepairDirty{stick}}, true,
         Plan::ProgressTexts{QStringLiteral("Repairing Drive Lock..."), QStringLiteral("STICK"),
                             QStringLiteral("Authenticate to repair Windows Dirty Bit and mount")},
         Plan::ProgressTexts{QStringLiteral("正在修復磁碟鎖定..."), QStringLiteral("STICK"),
                             QStringLiteral("請透過 Touch ID 或系統密碼授權以執行修復與掛載")},
         true, Plan::RepairDirty{stick}},
        {"clean eject, cleaning on", {HUDAction::CleanEject{stick}}, true,
         Plan::ProgressTexts{QStringLiteral("Safely Ejecting..."), QStringLiteral("STICK"),
                             QStringLiteral("Cleaning hidden files and unmounting safely")},
         Plan::ProgressTexts{QStringLiteral("正在安全退出..."), QStringLiteral("STICK"),
                             QStringLiteral("正在清除隱藏垃圾檔並安全卸載裝置")},
         false, Plan::EjectVolume{stick}},
        {"clean eject, cleaning off", {HUDAction::CleanEject{stick}}, false,
         Plan::ProgressTexts{QStringLiteral("Safely Ejecting..."), QStringLiteral("STICK"),
                             QStringLiteral("Unmounting external drive safely")},
         Plan::ProgressTexts{QStringLiteral("正在安全退出..."), QStringLiteral("STICK"), QStringLiteral("正在安全卸載外接裝置")},
         false, Plan::EjectVolume{stick}},
        {"eject all, cleaning", {HUDAction::ConfirmEjectAll{.clean = true}}, false,
         Plan::ProgressTexts{QStringLiteral("Ejecting All Drives..."), QStringLiteral("All External Drives"),
                             QStringLiteral("Removing leftover files and unmounting safely")},
         Plan::ProgressTexts{QStringLiteral("正在全部安全退出..."), QStringLiteral("全部外接儲存裝置"),
                             QStringLiteral("正在清除殘留檔並安全卸載")},
         false, Plan::EjectAll{true}},
        {"eject only", {HUDAction::ConfirmEjectAll{.clean = false}}, true,
         Plan::ProgressTexts{QStringLiteral("Ejecting All Drives..."), QStringLiteral("All External Drives"),
                             QStringLiteral("Safely unmounting all external drives")},
         Plan::ProgressTexts{QStringLiteral("正在全部安全退出..."), QStringLiteral("全部外接儲存裝置"),
                             QStringLiteral("正在安全卸載所有外接磁碟")},
         false, Plan::EjectAll{false}},
        // No flag: the monitor applies the automatic-clean setting itself.
        {"eject all from the volumes card", {HUDAction::EjectAll{}}, true,
         Plan::ProgressTexts{QStringLiteral("Ejecting All Drives..."), QStringLiteral("All External Drives"),
                             QStringLiteral("Safely unmounting all connected external drives")},
         Plan::ProgressTexts{QStringLiteral("正在全部安全退出..."), QStringLiteral("全部外接儲存裝置"),
                             QStringLiteral("正在清理並安全卸載所有外接磁碟")},
         false, Plan::EjectAll{std::nullopt}},
    };
    for (const auto& c : cases) {
        // The rows share the assertions below, so the trace tells which button failed.
        SCOPED_TRACE(c.button);
        const Plan english = notchActionPlan(c.action, en, c.autoClean);
        const Plan chinese = notchActionPlan(c.action, zh, c.autoClean);
        EXPECT_EQ(english.progress, c.english);
        EXPECT_EQ(chinese.progress, c.chinese);
        EXPECT_EQ(english.activatesApplication, c.activates);
        EXPECT_EQ(english.call, c.call);
        EXPECT_EQ(chinese.call, c.call);
    }
}

// The plan keeps its OpenFolder call and leaves the path inside it empty, instead of switching to
// another kind of call. Whoever carries out the plan must therefore expect an empty path.
TEST_F(NotchActionPlanTest, FinderOnAVolumeWithoutMountPointOpensNothing)
{
    DiskVolume gone = notchVolume(QStringLiteral("GONE"), VolumeMountState::unmounted);
    // Cleared by hand so that the case does not depend on what the helper fills in for an
    // unmounted volume.
    gone.mountPoint.reset();
    EXPECT_EQ(notchActionPlan({HUDAction::OpenFinder{gone}}, en, true).call, Plan::Call{Plan::OpenFolder{std::nullopt}});
}
