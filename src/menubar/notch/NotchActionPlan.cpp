#include "menubar/notch/NotchActionPlan.h"

#include "core/text/Pick.h"

namespace {

struct Planner {
    AppLanguage language;
    bool autoCleanGhostOnEject;

    NotchActionPlan operator()(const HUDAction::OpenFinder& a) const
    {
        return {.progress = std::nullopt, .activatesApplication = false,
                .call = NotchActionPlan::OpenFolder{a.volume.mountPoint}};
    }

    NotchActionPlan operator()(const HUDAction::EnableReadWrite& a) const
    {
        return {.progress = NotchActionPlan::ProgressTexts{
                    .eventLabel = pick(language, u"Enabling NTFS Read/Write...", u"正在啟用 NTFS 讀寫..."),
                    .title = a.volume.name,
                    .subtitle = pick(language, u"Authenticate with Touch ID or password to mount Read/Write",
                                     u"請透過 Touch ID 或系統密碼授權以掛載可讀寫模式")},
                .activatesApplication = true,
                .call = NotchActionPlan::ToggleReadWrite{{a.volume}}};
    }

    NotchActionPlan operator()(const HUDAction::EnableAllReadWrite& a) const
    {
        const auto count = QString::number(a.volumes.size());
        return {.progress = NotchActionPlan::ProgressTexts{
                    .eventLabel = pick(language, u"Enabling NTFS Read/Write...", u"正在批次啟用 NTFS 讀寫..."),
                    .title = language == AppLanguage::zhHant ? QStringLiteral("共 ") + count + QStringLiteral(" 個磁區")
                                                             : count + QStringLiteral(" Volumes"),
                    .subtitle = pick(language, u"Authenticate with Touch ID or password to enable all volumes",
                                     u"請透過 Touch ID 或系統密碼授權，完成後將自動更新狀態")},
                .activatesApplication = true,
                .call = NotchActionPlan::ToggleReadWrite{a.volumes}};
    }

    NotchActionPlan operator()(const HUDAction::RepairDirty& a) const
    {
        return {.progress = NotchActionPlan::ProgressTexts{
                    .eventLabel = pick(language, u"Repairing Drive Lock...", u"正在修復磁碟鎖定..."),
                    .title = a.volume.name,
                    .subtitle = pick(language, u"Authenticate to repair Windows Dirty Bit and mount",
                                     u"請透過 Touch ID 或系統密碼授權以執行修復與掛載")},
                .activatesApplication = true,
                .call = NotchActionPlan::RepairDirty{a.volume}};
    }

    NotchActionPlan operator()(const HUDAction::CleanEject& a) const
    {
        return {.progress = NotchActionPlan::ProgressTexts{
                    .eventLabel = pick(language, u"Safely Ejecting...", u"正在安全退出..."),
                    .title = a.volume.name,
                    .subtitle = autoCleanGhostOnEject
                                    ? pick(language, u"Cleaning hidden files and unmounting safely",
                                           u"正在清除隱藏垃圾檔並安全卸載裝置")
                                    : pick(language, u"Unmounting external drive safely", u"正在安全卸載外接裝置")},
                .activatesApplication = false,
                .call = NotchActionPlan::EjectVolume{a.volume}};
    }

    NotchActionPlan operator()(const HUDAction::ConfirmEjectAll& a) const
    {
        return {.progress = NotchActionPlan::ProgressTexts{
                    .eventLabel = ejectAllLabel(),
                    .title = allDrivesTitle(),
                    .subtitle = a.clean ? pick(language, u"Removing leftover files and unmounting safely",
                                               u"正在清除殘留檔並安全卸載")
                                        : pick(language, u"Safely unmounting all external drives",
                                               u"正在安全卸載所有外接磁碟")},
                .activatesApplication = false,
                .call = NotchActionPlan::EjectAll{a.clean}};
    }

    NotchActionPlan operator()(const HUDAction::EjectAll&) const
    {
        return {.progress = NotchActionPlan::ProgressTexts{
                    .eventLabel = ejectAllLabel(),
                    .title = allDrivesTitle(),
                    .subtitle = pick(language, u"Safely unmounting all connected external drives",
                                     u"正在清理並安全卸載所有外接磁碟")},
                .activatesApplication = false,
                .call = NotchActionPlan::EjectAll{std::nullopt}};
    }

    QString ejectAllLabel() const { return pick(language, u"Ejecting All Drives...", u"正在全部安全退出..."); }
    QString allDrivesTitle() const { return pick(language, u"All External Drives", u"全部外接儲存裝置"); }
};

} // namespace

NotchActionPlan notchActionPlan(const HUDAction& action, AppLanguage language, bool autoCleanGhostOnEject)
{
    return std::visit(Planner{language, autoCleanGhostOnEject}, action.value);
}
