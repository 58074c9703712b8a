#pragma once

#include <QString>

#include <array>
#include <optional>

enum class FileSystemFormat { ntfs, exfat, fat32, apfs, hfsPlus, smb, afp, nfs, webdav, other };

inline constexpr std::array<FileSystemFormat, 10> allFileSystemFormats{
    FileSystemFormat::ntfs, FileSystemFormat::exfat, FileSystemFormat::fat32,
    FileSystemFormat::apfs, FileSystemFormat::hfsPlus, FileSystemFormat::smb,
    FileSystemFormat::afp,  FileSystemFormat::nfs,     FileSystemFormat::webdav,
    FileSystemFormat::other};

// The raw value is stored, sent and shown unchanged.
QString rawValue(FileSystemFormat format);
// Whole-text, case-sensitive match; anything else gives no value.
std::optional<FileSystemFormat> fileSystemFormatFromRawValue(const QString& raw);

inline bool isNTFS(FileSystemFormat format) { return format == FileSystemFormat::ntfs; }
bool isNetworkProtocol(FileSystemFormat format);
inline bool supportsGhostClean(FileSystemFormat) { return true; }
