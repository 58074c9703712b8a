/*
 * Decides which formats can be made and words the refusal for the rest, the second function asking
 * the first so that the two cannot disagree.
 */
#include "services/diskutility/CreatableFormats.h"

bool canCreateFileSystem(FileSystemFormat format)
{
    switch (format) {
    case FileSystemFormat::exfat:
    case FileSystemFormat::ntfs:
    case FileSystemFormat::fat32:
        return true;
    // A format added to the enum later is refused until it is listed above.
    default:
        return false;
    }
}

QString cannotCreateReason(FileSystemFormat format, AppLanguage language)
{
    if (canCreateFileSystem(format))
        return {};
    const QString name = rawValue(format);
    if (language == AppLanguage::zhHant)
        return QStringLiteral("%1 格式只能在 Mac 上建立；若要與 Mac 共用請選 exFAT").arg(name);
    return QStringLiteral("%1 can only be created on a Mac; choose exFAT to share a drive with Macs")
        .arg(name);
}
