/*
 * Turns a volume record and the page's other inputs into plain values for the widgets: which cards
 * appear, and with what text, symbol, colours and button. volumeDetailModel is the entry point; it
 * takes the top card from heroCardModel and the remaining cards from the helpers here. A card
 * whose optional stays empty is not shown. The helpers keep no state, so a change in the volume
 * reaches the page only through a newly built model.
 */
#include "console/model/VolumeDetailModel.h"

#include "console/model/InlineText.h"
#include "core/text/L10n.h"

// The banners, the automation card and the specs footer of the detail page, and
// the page as a whole.


namespace {

ButtonLook bannerButtonLook(UiTint tint)
{
    return {.style = ButtonLook::Style::prominent, .tint = tint, .fontSize = 13, .weight = QFont::DemiBold, .insetH = 8, .insetV = 5};
}

// While the volume is busy the banner stays and just its button is disabled.
BannerModel dirtyBanner(bool busy, const L10n& l10n)
{
    return {.symbol = QStringLiteral("wrench.and.screwdriver.fill"),
            .tint = UiTint::orange,
            .title = l10n.dirtyBitAlertTitle(),
            .description = l10n.dirtyBitAlertDesc(),
            .descriptionMaxLines = 0,
            .button = {.action = ConsoleActionKind::repair,
                       .text = l10n.oneClickRepairAndMount(),
                       .symbol = QStringLiteral("bolt.shield.fill"),
                       .look = bannerButtonLook(UiTint::orange),
                       .isEnabled = !busy}};
}

// The texts come from the blocking process: its name goes into the title, its pid and open file
// into the description, which asks for at most two lines.
BannerModel blockerBanner(const BlockingProcessInfo& blocker, bool busy, const L10n& l10n)
{
    return {.symbol = QStringLiteral("exclamationmark.lock.fill"),
            .tint = UiTint::red,
            .title = l10n.blockerAlertTitle(blocker.appName),
            .description = l10n.blockerAlertDesc(blocker.pid, blocker.openFilePath),
            .descriptionMaxLines = 2,
            .button = {.action = ConsoleActionKind::forceRelease,
                       .text = l10n.forceReleaseAndEject(),
                       .symbol = QStringLiteral("xmark.app.fill"),
                       .look = bannerButtonLook(UiTint::red),
                       .isEnabled = !busy}};
}

// A share gets the folder button and a drive gets the switch. Each return leaves the other
// control's optional empty, and the card hides the control that has no value.
AutomationCardModel automationCard(const DiskVolume& v, bool busy, AppLanguage language)
{
    // The folder button is enabled only for a mounted, writable share that is not busy.
    if (v.isNetworkShare) {
        return {.isNetworkShare = true,
                .title = pickText(language, QStringLiteral("Network Share Cleaner"), QStringLiteral("網路共享清理守護")),
                .titleSymbol = QStringLiteral("network"),
                .rowSymbol = QStringLiteral("folder.badge.gearshape"),
                .rowTitle = pickText(language, QStringLiteral("Deep-Clean Specific Subfolder"), QStringLiteral("指定子資料夾深度清理")),
                .rowDescription = pickText(
                    language,
                    QStringLiteral("Ejecting quick-cleans the top 2 levels. Pick a subfolder here to deep-clean .DS_Store and ._* files."),
                    QStringLiteral("退出時預設快速清理前 2 層殘留檔；若剛操作過 NAS 深層目錄，可指定子資料夾徹底清除 .DS_Store 與 ._*。")),
                .button = DetailButtonModel{.action = ConsoleActionKind::chooseFolder,
                                            .text = pickText(language, QStringLiteral("Choose Folder"), QStringLiteral("選擇資料夾")),
                                            .symbol = QStringLiteral("sparkles"),
                                            .look = {.style = ButtonLook::Style::bordered,
                                                     .fontSize = 12.5,
                                                     .weight = QFont::DemiBold,
                                                     .insetH = 4,
                                                     .insetV = 3},
                                            .isEnabled = !busy && v.isMounted() && v.isWritable()}};
    }
    const L10n l10n{language};
    // The switch carries the disabled state, so on means that Spotlight is off for this drive.
    return {.isNetworkShare = false,
            .title = l10n.driveOnlySectionTitle(),
            .titleSymbol = QStringLiteral("externaldrive"),
            .rowSymbol = QStringLiteral("magnifyingglass.circle"),
            .rowTitle = l10n.toggleDisableSpotlight(),
            .rowDescription = l10n.toggleDisableSpotlightSub(),
            .switchIsOn = v.isSpotlightDisabled};
}

} // namespace

VolumeDetailModel volumeDetailModel(const DetailInputs& in)
{
    const DiskVolume& v = in.volume;
    const L10n l10n{in.language};
    // Busy counts only for the volume on this page: while an action runs on another volume, the
    // ids differ and the buttons here stay enabled.
    const bool busy = in.busyVolumeID && *in.busyVolumeID == v.id();
    VolumeDetailModel model{.volumeID = v.id(), .hero = heroCardModel(in)};
    // Either sign of a dirty volume is enough, the bit or the mount state, but the repair offer
    // also needs the privileged input.
    if (in.privileged && (v.hasDirtyBit || v.mountState == VolumeMountState::dirtyLocked))
        model.dirtyBanner = dirtyBanner(busy, l10n);
    if (v.blockingProcess)
        model.blockerBanner = blockerBanner(*v.blockingProcess, busy, l10n);
    if (v.isExternal)
        model.automation = automationCard(v, busy, in.language);
    // The footer fills its columns by position, so the order here is the order on screen. A
    // bsdName of disk4s1 reads /dev/disk4s1, and a volume without a mount point gets a dash.
    model.specs = {{l10n.fileSystemLabel(), rawValue(v.fileSystem)},
                   {l10n.deviceNodeLabel(), QStringLiteral("/dev/") + v.bsdName},
                   {l10n.mountPointLabel(), v.mountPoint.value_or(QStringLiteral("—"))}};
    return model;
}
