/*
 * Builds sample volumes for the console model tests: an external USB drive, a network share and an
 * internal disk, each with fixed sizes. The name goes into the id, so building the same kind of
 * volume twice with one name gives equal ids, and a test can use a rebuilt volume to name one it
 * already passed in. Tests then change individual fields for the state they need.
 */
#pragma once

#include "core/model/DiskVolume.h"

// Volumes as the console is handed them, with only what a case cares about set.
inline DiskVolume consoleDrive(const QString& name, VolumeMountState state = VolumeMountState::mountedReadWrite,
                               FileSystemFormat fs = FileSystemFormat::ntfs)
{
    // Every state except unmounted gets a mount point, so a dirtyLocked drive has one too.
    const bool mounted = state != VolumeMountState::unmounted;
    return DiskVolume({.id = QStringLiteral("phys-sdb1-") + name,
                       .bsdName = QStringLiteral("sdb1"),
                       .name = name,
                       .fileSystem = fs,
                       .mountPoint = mounted ? std::optional(QStringLiteral("/media/user/") + name) : std::nullopt,
                       .totalBytes = 64'000'000'000,
                       .freeBytes = 16'000'000'000,
                       .isExternal = true,
                       .connectionBus = QStringLiteral("USB 3.2"),
                       .mountState = state});
}

inline DiskVolume consoleShare(const QString& name, VolumeMountState state = VolumeMountState::mountedReadWrite)
{
    // The path serves as mount point and as the tail of the id: "team" gives
    // "net-/media/user/team". Unlike in consoleDrive it is set in every state, so an unmounted
    // share still carries a mount point.
    const QString path = QStringLiteral("/media/user/") + name;
    return DiskVolume({.id = QStringLiteral("net-") + path,
                       .name = name,
                       .fileSystem = FileSystemFormat::smb,
                       .mountPoint = path,
                       .totalBytes = 1'000'000'000'000,
                       .freeBytes = 400'000'000'000,
                       .isExternal = true,
                       .isNetworkShare = true,
                       .networkSource = QStringLiteral("//nas.local/") + name,
                       .connectionBus = QStringLiteral("Network"),
                       .mountState = state});
}

inline DiskVolume consoleInternal(const QString& name)
{
    // isExternal is left at its default here, while the other two builders set it.
    return DiskVolume({.id = QStringLiteral("phys-nvme0n1p2-") + name,
                       .bsdName = QStringLiteral("nvme0n1p2"),
                       .name = name,
                       .fileSystem = FileSystemFormat::other,
                       .mountPoint = QStringLiteral("/"),
                       .totalBytes = 500'000'000'000,
                       .freeBytes = 200'000'000'000,
                       .connectionBus = QStringLiteral("NVMe"),
                       .mountState = VolumeMountState::mountedReadWrite});
}
