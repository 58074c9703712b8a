/*
 * Supplies the notch panel's wording by handing an English and a Chinese text to pick, together
 * with the language asked for. The functions are independent of each other and hold no state, so a
 * change of language shows when the caller asks again. Texts with %1 or %2 are returned with the
 * markers still in them. The order of the arguments matters: English comes first and Chinese
 * second throughout.
 */
#include "menubar/notch/NotchTexts.h"

#include "core/text/Pick.h"

namespace notch_texts {

QString enablingNTFSReadWrite(AppLanguage language)
{
    return pick(language, u"Enabling NTFS Read/Write...", u"正在啟用 NTFS 讀寫...");
}

QString authenticateToMountReadWrite(AppLanguage language)
{
    return pick(language, u"Authenticate with Touch ID or password to mount Read/Write", u"請透過 Touch ID 或系統密碼授權以掛載可讀寫模式");
}

QString batchEnablingNTFSReadWrite(AppLanguage language)
{
    // The English is the same as for a single volume; only the Chinese says that this is a batch.
    return pick(language, u"Enabling NTFS Read/Write...", u"正在批次啟用 NTFS 讀寫...");
}

QString authenticateToEnableAllVolumes(AppLanguage language)
{
    // The Chinese does not mention all volumes but says that the status updates by itself
    // afterwards.
    return pick(language, u"Authenticate with Touch ID or password to enable all volumes", u"請透過 Touch ID 或系統密碼授權，完成後將自動更新狀態");
}

QString repairingDriveLock(AppLanguage language)
{
    return pick(language, u"Repairing Drive Lock...", u"正在修復磁碟鎖定...");
}

QString authenticateToRepairWindowsDirtyBit(AppLanguage language)
{
    // The Chinese names Touch ID or the system password and leaves out the dirty bit, so the two
    // are not word for word the same.
    return pick(language, u"Authenticate to repair Windows Dirty Bit and mount", u"請透過 Touch ID 或系統密碼授權以執行修復與掛載");
}

QString safelyEjecting(AppLanguage language)
{
    return pick(language, u"Safely Ejecting...", u"正在安全退出...");
}

QString cleaningHiddenFilesAndUnmountingSafely(AppLanguage language)
{
    return pick(language, u"Cleaning hidden files and unmounting safely", u"正在清除隱藏垃圾檔並安全卸載裝置");
}

QString unmountingExternalDriveSafely(AppLanguage language)
{
    return pick(language, u"Unmounting external drive safely", u"正在安全卸載外接裝置");
}

QString removingLeftoverFilesAndUnmountingSafely(AppLanguage language)
{
    return pick(language, u"Removing leftover files and unmounting safely", u"正在清除殘留檔並安全卸載");
}

QString safelyUnmountingAllExternalDrives(AppLanguage language)
{
    return pick(language, u"Safely unmounting all external drives", u"正在安全卸載所有外接磁碟");
}

QString safelyUnmountingAllConnectedExternalDrives(AppLanguage language)
{
    // Here the Chinese also mentions cleaning up, unlike the text for all external drives above.
    return pick(language, u"Safely unmounting all connected external drives", u"正在清理並安全卸載所有外接磁碟");
}

QString ejectingAllDrives(AppLanguage language)
{
    return pick(language, u"Ejecting All Drives...", u"正在全部安全退出...");
}

QString allExternalDrives(AppLanguage language)
{
    return pick(language, u"All External Drives", u"全部外接儲存裝置");
}

QString completed(AppLanguage language)
{
    return pick(language, u"Completed", u"操作完成");
}

QString attention(AppLanguage language)
{
    return pick(language, u"Attention", u"需要注意");
}

QString externalVolumesConnected(AppLanguage language)
{
    // The marker stands first in the English but in the middle of the Chinese, so the number has
    // to go in through arg and not by joining strings.
    return pick(language, u"%1 External Volumes Connected", u"偵測到 %1 個外接磁區");
}

QString ntfsReadWriteAutoEnabled(AppLanguage language)
{
    return pick(language, u"NTFS Read/Write Auto-Enabled", u"已自動啟用 NTFS 讀寫");
}

QString externalDriveConnected(AppLanguage language)
{
    return pick(language, u"External Drive Connected", u"偵測到外接硬碟");
}

QString repairLock(AppLanguage language)
{
    // The long wording, for the pill of a single volume's card; the rows of several volumes use
    // the shorter repair.
    return pick(language, u"Repair Lock", u"一鍵修復鎖定");
}

QString enableReadWrite(AppLanguage language)
{
    return pick(language, u"Enable Read/Write", u"啟用 NTFS 讀寫");
}

QString openFinder(AppLanguage language)
{
    return pick(language, u"Open Finder", u"開啟 Finder");
}

QString cleanEject(AppLanguage language)
{
    return pick(language, u"Clean Eject", u"純淨退出");
}

QString repair(AppLanguage language)
{
    return pick(language, u"Repair", u"修復");
}

QString enable(AppLanguage language)
{
    return pick(language, u"Enable", u"啟用");
}

QString eject(AppLanguage language)
{
    return pick(language, u"Eject", u"退出");
}

QString readWriteBadge(AppLanguage language)
{
    // badgeText puts the file system and a dot before this, as in "NTFS · R/W".
    return pick(language, u"R/W", u"可讀寫");
}

QString readOnlyBadge(AppLanguage language)
{
    return pick(language, u"Read-Only", u"唯讀");
}

QString lockedBadge(AppLanguage language)
{
    // Shown alone, without the file system before it.
    return pick(language, u"Locked", u"已鎖定");
}

QString unmountedBadge(AppLanguage language)
{
    return pick(language, u"Unmounted", u"未掛載");
}

QString readyToEditAndDeleteFiles(AppLanguage language)
{
    // Takes the place of the free and total sizes on a single volume's card after automatic
    // activation.
    return pick(language, u"Ready to edit & delete files in Finder", u"現在可在 Finder 直接編輯與刪除檔案");
}

QString ejectAll(AppLanguage language)
{
    return pick(language, u"Eject All", u"全部安全退出");
}

QString autoReadWritePrefix(AppLanguage language)
{
    // Ends in its own separator because the free space is appended directly.
    return pick(language, u"Auto R/W · ", u"已自動啟用讀寫 · ");
}

QString enableAllReadWrite(AppLanguage language)
{
    // multiVolumesCard fills in the count: three volumes give "Enable All R/W (3)".
    return pick(language, u"Enable All R/W (%1)", u"全部啟用讀寫 (%1)");
}

QString nameSeparator(AppLanguage language)
{
    // The English comma carries its own space; the Chinese enumeration comma needs none.
    return pick(language, u", ", u"、");
}

QString drivesAndSharesPrefix(AppLanguage language)
{
    // Drives must be filled in before shares, as %1 and %2 keep that order in both languages. The
    // names follow directly, so the English ends in a space and the Chinese in a full-width colon.
    return pick(language, u"%1 external, %2 network: ", u"外接硬碟 %1 個、網路共享 %2 個：");
}

QString sharesPrefix(AppLanguage language)
{
    return pick(language, u"%1 network share(s): ", u"網路共享 %1 個：");
}

QString volumesCount(AppLanguage language)
{
    return pick(language, u"%1 Volumes", u"共 %1 個磁區");
}

} // namespace notch_texts
