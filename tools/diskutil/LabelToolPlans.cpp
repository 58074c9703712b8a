/*
 * Maps file-system types and format names to supported formats, and formats to the tool runs that
 * relabel or erase. Nothing is run here: callers get a program with its arguments, or an empty
 * result or a reason when the request is not covered. A format added to one of the mappings needs
 * a case in the matching call builder too.
 */
#include "LabelToolPlans.h"

namespace diskutil {

std::optional<FileSystemFormat> relabelableFormat(const QString& blkidType)
{
    if (blkidType == QLatin1String("ntfs"))
        return FileSystemFormat::ntfs;
    if (blkidType == QLatin1String("exfat"))
        return FileSystemFormat::exfat;
    // libblkid reports FAT12, FAT16 and FAT32 alike as vfat, so fat32 stands for the whole family
    // here.
    if (blkidType == QLatin1String("vfat"))
        return FileSystemFormat::fat32;
    return std::nullopt;
}

std::optional<ToolCall> relabelCall(FileSystemFormat fileSystem, const QString& node, const QString& name,
                                    const platform::ToolTable& tools)
{
    switch (fileSystem) {
    case FileSystemFormat::ntfs: return ToolCall{tools.ntfslabel, {node, name}};
    case FileSystemFormat::exfat: return ToolCall{tools.exfatlabel, {node, name}};
    case FileSystemFormat::fat32: return ToolCall{tools.fatlabel, {node, name}};
    default: return std::nullopt;
    }
}

std::variant<FileSystemFormat, QString> eraseFormatNamed(const QString& formatName)
{
    // The literals below must be lower case, as they are compared with this key: " MS-DOS FAT32 "
    // becomes "ms-dos fat32" and selects fat32. The messages quote the name as it was typed.
    const QString key = formatName.trimmed().toLower();
    if (key == QLatin1String("exfat"))
        return FileSystemFormat::exfat;
    if (key == QLatin1String("ms-dos") || key == QLatin1String("ms-dos fat32") || key == QLatin1String("fat32"))
        return FileSystemFormat::fat32;
    static const QStringList macFormats{
        QStringLiteral("apfs"),          QStringLiteral("apfsx"),           QStringLiteral("case-sensitive apfs"),
        QStringLiteral("hfs+"),          QStringLiteral("jhfs+"),           QStringLiteral("jhfsx"),
        QStringLiteral("journaled hfs+"), QStringLiteral("case-sensitive journaled hfs+"),
        QStringLiteral("mac os extended"), QStringLiteral("mac os extended (journaled)"),
    };
    if (macFormats.contains(key))
        return QStringLiteral("%1 cannot be created on Linux; choose ExFAT or MS-DOS (FAT32)").arg(formatName);
    return QStringLiteral("unknown format \"%1\"; choose ExFAT or MS-DOS (FAT32)").arg(formatName);
}

std::optional<ToolCall> eraseCall(FileSystemFormat fileSystem, const QString& node, const QString& name,
                                  const platform::ToolTable& tools)
{
    switch (fileSystem) {
    case FileSystemFormat::exfat:
        return ToolCall{tools.mkfsExfat, {QStringLiteral("-L"), name, node}};
    case FileSystemFormat::fat32:
        // "-F 32" fixes the FAT size, which mkfs.fat would otherwise choose by itself. A name with
        // spaces stays one argument.
        return ToolCall{tools.mkfsFat, {QStringLiteral("-F"), QStringLiteral("32"), QStringLiteral("-n"), name, node}};
    default:
        // NTFS ends up here: it can be relabeled but not created.
        return std::nullopt;
    }
}

} // namespace diskutil
