/*
 * Turns the language, the distribution flag and the NTFS environment into the finished texts,
 * symbols and colours of the Support tab. make() works only from what it is passed, so a change in
 * any of them shows after calling it again and rendering the result. The engine rows are appended
 * in a fixed order, and the tab matches them to its widgets by position.
 */
#include "console/sheets/SupportTabViewModel.h"

#include "services/ntfs/NTFSDriverErrors.h"

namespace {

// Any language other than zhHant gets the English text.
QString pick(AppLanguage language, const char16_t* english, const char16_t* chinese)
{
    return QString::fromUtf16(language == AppLanguage::zhHant ? chinese : english);
}

// For parts whose absence is tolerable: a missing one becomes a blue note with isError false,
// which keeps its detail text out of red.
EngineStatusRow availableOrNote(QString title, bool available, QString detail)
{
    return EngineStatusRow{.title = std::move(title),
                           .detail = std::move(detail),
                           .isAvailable = available,
                           .isError = false,
                           .symbol = available ? QStringLiteral("checkmark.circle.fill")
                                               : QStringLiteral("info.circle.fill"),
                           .tint = available ? UiTint::green : UiTint::blue};
}

} // namespace

SupportTabViewModel SupportTabViewModel::make(AppLanguage lang, bool isSupportedDistribution,
                                              const NTFSDriverEnvironment& env)
{
    SupportTabViewModel vm;
    vm.showsUpdatesRow = isSupportedDistribution;
    vm.updatesTitle = pick(lang, u"Software Updates", u"版本更新");
    vm.updatesSubtitle = pick(lang, u"Check if a newer version of Brindleaf is available", u"檢查是否有新版 Brindleaf 可升級");
    vm.checkNowText = pick(lang, u"Check Now", u"立即檢查");
    vm.reportTitle = pick(lang, u"Report an Issue", u"問題回報與建議");
    vm.reportText = pick(lang, u"Report", u"回報問題");
    vm.engineSectionTitle = pick(lang, u"NTFS Engine Status", u"底層 NTFS 引擎狀態");

    // The three layers an NTFS drive can be reached through on this system: the kernel's
    // own driver, the user-space file-system layer ntfs-3g runs on, and ntfs-3g itself with
    // its repair tool.
    vm.engineRows.append(availableOrNote(pick(lang, u"Kernel NTFS Driver (ntfs3)", u"Linux 核心 NTFS 驅動 (ntfs3)"),
                                         env.hasFSKitSupport,
                                         env.hasFSKitSupport ? QStringLiteral("Ready")
                                                             : pick(lang, u"Not Installed", u"未安裝")));

    // Either route makes the row available, and FUSE wins the detail text when both exist. With
    // only goNfsv4Path set, the row is still green but reads "NFS Loopback Active".
    const bool userSpace = env.hasMacFUSE || env.goNfsv4Path.has_value();
    QString userSpaceDetail;
    if (env.hasMacFUSE)
        userSpaceDetail = QStringLiteral("FUSE Active");
    else if (env.goNfsv4Path)
        userSpaceDetail = QStringLiteral("NFS Loopback Active");
    else
        userSpaceDetail = pick(lang, u"No /dev/fuse", u"找不到 /dev/fuse");
    vm.engineRows.append(availableOrNote(pick(lang, u"User-Space File Systems (FUSE)", u"使用者空間檔案系統 (FUSE)"),
                                         userSpace, userSpaceDetail));

    const QString engineTitle =
        pick(lang, u"NTFS Read/Write Engine (ntfs-3g + ntfsfix)", u"NTFS 讀寫引擎 (ntfs-3g + ntfsfix)");
    if (!env.ntfs3gPath) {
        // Without ntfs-3g every read/write mount fails: say so rather than show a green row.
        vm.engineRows.append(EngineStatusRow{.title = engineTitle,
                                             .detail = ntfsEngineNotFoundError(lang).message.value_or(QString()),
                                             .isAvailable = false,
                                             .isError = true,
                                             .symbol = QStringLiteral("xmark.circle.fill"),
                                             .tint = UiTint::red});
    } else {
        // Finding ntfs-3g is enough for a green row. A missing ntfsfix changes only the detail
        // text, because it is the repair tool and not what mounts the drive.
        vm.engineRows.append(availableOrNote(
            engineTitle, true,
            env.ntfsfixPath ? QStringLiteral("ntfs-3g · ntfsfix Ready")
                            : pick(lang, u"ntfs-3g Ready · no ntfsfix repair tool", u"ntfs-3g 可用 · 缺 ntfsfix 修復工具")));
    }
    return vm;
}
