/*
 * Builds a DiskVolume with 64 GB in total and 16 GB free, so each one starts out 75 percent used
 * and shows the same free-space text.
 */
#pragma once

#include "core/model/DiskVolume.h"

// Volumes as the notch panel is handed them, with only what a case cares about set.
inline DiskVolume notchVolume(const QString& name, VolumeMountState state = VolumeMountState::mountedReadOnly,
                              FileSystemFormat fileSystem = FileSystemFormat::ntfs, bool dirty = false,
                              bool share = false)
{
    const QString mountPoint = QStringLiteral("/media/user/") + name;
    // The id is made from the name, so volumes in one list need distinct names to be told apart by
    // id.
    return DiskVolume({.id = share ? QStringLiteral("net-") + mountPoint : QStringLiteral("phys-sdb1-") + name,
                       .bsdName = share ? QString() : QStringLiteral("sdb1"),
                       .name = name,
                       .fileSystem = fileSystem,
                       .mountPoint = mountPoint,
                       .totalBytes = 64'000'000'000,
                       .freeBytes = 16'000'000'000,
                       .isExternal = true,
                       .isNetworkShare = share,
                       .mountState = state,
                       .hasDirtyBit = dirty});
}
