/*
 * Remembers which folder the user granted for each mount path, so that the question is asked once
 * per drive. Grants are kept as a map in the user defaults, and those used in this run are also
 * noted in m_activeAccessedURLs. ensureAccess tries the stored grant first and opens the folder
 * picker only when that fails, while hasAccess just looks and never asks.
 */
#include "services/bookmarks/SandboxBookmarkService.h"

#include "platform/FolderPicker.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

namespace {

// The instance sits in a resettable slot instead of being a plain static, so that
// resetSharedForTesting can drop it and the next shared() call builds a new one.
std::unique_ptr<SandboxBookmarkService>& sharedSlot()
{
    static std::unique_ptr<SandboxBookmarkService> instance;
    return instance;
}

// Anything else under the key counts as no grants at all.
QVariantMap storedGrants()
{
    const QVariant value = platform::UserDefaults::shared()->object(SandboxBookmarkService::storageKey);
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap{};
}

platform::FolderPickerRequest grantRequest(const DiskVolume& volume, const QString& mountPoint, AppLanguage lang)
{
    // Any language other than zhHant gets the English text.
    if (lang == AppLanguage::zhHant)
        return {
            .startFolder = mountPoint,
            .title = QStringLiteral("首次授權存取「") + volume.name + QStringLiteral("」"),
            .message = QStringLiteral("為符合 Mac App Store 安全沙盒規範，請直接點擊右下角「允許存取」，"
                                      "Brindleaf 即可永久記住此硬碟並自動清理隱藏垃圾檔。"),
            .prompt = QStringLiteral("允許存取此硬碟"),
        };
    return {
        .startFolder = mountPoint,
        .title = QStringLiteral("Grant One-Time Access to \"") + volume.name + QLatin1Char('"'),
        .message = QStringLiteral("To comply with Mac App Store Sandbox security, click 'Allow Access' below. "
                                  "Brindleaf will remember this drive permanently for automatic cleanup."),
        .prompt = QStringLiteral("Allow Access"),
    };
}

} // namespace

SandboxBookmarkService& SandboxBookmarkService::shared()
{
    auto& instance = sharedSlot();
    if (!instance)
        instance.reset(new SandboxBookmarkService);
    return *instance;
}

void SandboxBookmarkService::resetSharedForTesting()
{
    // References obtained from shared() earlier are invalid after this. Grants in the user
    // defaults stay; only the state in memory is lost.
    sharedSlot().reset();
}

std::optional<QString> SandboxBookmarkService::restoreBookmark(const QString& mountPath) const
{
    const QVariant data = storedGrants().value(mountPath);
    // A path without a grant yields an invalid variant, which fails this test as well.
    if (data.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const QString folder = QFile::decodeName(data.toByteArray());
    // A path cannot follow a folder that was moved or removed: such a grant no longer
    // holds and the user is asked again.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir())
        return std::nullopt;
    return folder;
}

void SandboxBookmarkService::storeBookmark(const QString& mountPath, const QString& folder)
{
    // The whole map is read, changed and written back. A grant already stored for the mount path
    // is replaced, and a stored value of another type is overwritten by a fresh map.
    QVariantMap grants = storedGrants();
    // Stored as file-name bytes, the form restoreBookmark expects: it ignores an entry of any
    // other type.
    grants.insert(mountPath, QFile::encodeName(folder));
    platform::UserDefaults::shared()->setObject(storageKey, grants);
}

bool SandboxBookmarkService::ensureAccess(const DiskVolume& volume, DistributionTrack track, AppLanguage lang)
{
    // Checked before the mount point, so these cases succeed even for a volume that is not
    // mounted.
    if (volume.isDemo || track == DistributionTrack::direct)
        return true;
    if (!volume.mountPoint || volume.mountPoint->isEmpty())
        return false;
    const QString mountPoint = *volume.mountPoint;

    // A grant whose folder has gone falls through to the picker, and the new choice then replaces
    // it.
    if (const auto restored = restoreBookmark(mountPoint)) {
        m_activeAccessedURLs.insert(mountPoint, *restored);
        return true;
    }

    const auto chosen = platform::FolderPicker::shared()->chooseFolder(grantRequest(volume, mountPoint, lang));
    // Cancelling stores nothing, so the next call asks again.
    if (!chosen || chosen->isEmpty())
        return false;

    // The chosen folder is kept as it is, also when the user picked another one than the
    // volume's: the grant still belongs to this mount path.
    storeBookmark(mountPoint, *chosen);
    m_activeAccessedURLs.insert(mountPoint, *chosen);
    return true;
}

bool SandboxBookmarkService::hasAccess(const QString& mountPath, DistributionTrack track)
{
    if (track == DistributionTrack::direct)
        return true;
    // A grant used in this run counts without another look at the disk; only a stored one is
    // checked for a folder that still exists.
    return m_activeAccessedURLs.contains(mountPath) || restoreBookmark(mountPath).has_value();
}
