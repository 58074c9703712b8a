/*
 * Maps each format to its fixed text and back, and tells network protocols from the other formats.
 */
#include "core/model/FileSystemFormat.h"

QString rawValue(FileSystemFormat format)
{
    switch (format) {
    case FileSystemFormat::ntfs: return QStringLiteral("NTFS");
    case FileSystemFormat::exfat: return QStringLiteral("exFAT");
    case FileSystemFormat::fat32: return QStringLiteral("FAT32");
    case FileSystemFormat::apfs: return QStringLiteral("APFS");
    case FileSystemFormat::hfsPlus: return QStringLiteral("Mac OS Extended");
    case FileSystemFormat::smb: return QStringLiteral("SMB");
    case FileSystemFormat::afp: return QStringLiteral("AFP");
    case FileSystemFormat::nfs: return QStringLiteral("NFS");
    case FileSystemFormat::webdav: return QStringLiteral("WebDAV");
    // Shares the fallback below, which also gives the function a result for a value outside the
    // enum.
    case FileSystemFormat::other: break;
    }
    return QStringLiteral("Unknown");
}

std::optional<FileSystemFormat> fileSystemFormatFromRawValue(const QString& raw)
{
    // Searches through rawValue(), so both directions share one table. "Unknown" gives other,
    // while "ntfs" gives no value. A new format must join the array to be found here.
    for (auto format : allFileSystemFormats)
        if (rawValue(format) == raw)
            return format;
    return std::nullopt;
}

bool isNetworkProtocol(FileSystemFormat format)
{
    switch (format) {
    case FileSystemFormat::smb:
    case FileSystemFormat::afp:
    case FileSystemFormat::nfs:
    case FileSystemFormat::webdav:
        return true;
    // A new network protocol has to be listed above; otherwise it lands here and counts as not
    // being one.
    default:
        return false;
    }
}
