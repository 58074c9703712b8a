/*
 * Turns a short spec into a complete DiskVolume for the popup and tray tests, so a case names only
 * the fields it depends on. The defaults describe a mounted, writable exFAT drive without
 * problems.
 */
#pragma once

#include "core/model/DiskVolume.h"

#include <optional>

// Volumes as the popup is handed them, with only what a case cares about set.
struct PopupVolumeSpec {
    QString name = QStringLiteral("Stick");
    FileSystemFormat fileSystem = FileSystemFormat::exfat;
    // The unmounted state also removes the mount point from the volume.
    VolumeMountState state = VolumeMountState::mountedReadWrite;
    bool share = false;
    bool dirty = false;
    qint64 ghosts = 0;
    std::optional<QString> blocker;
    std::optional<SpeedTestResult> speed;
};

// The id contains the name, so volumes meant to be distinct need different names. A share
// overrides the spec's file system with smb and has no device name.
inline DiskVolume popupVolume(const PopupVolumeSpec& s)
{
    const QString mountPoint = (s.share ? QStringLiteral("/mnt/") : QStringLiteral("/media/user/")) + s.name;
    // Only the process name comes from the spec; the pid and the open file are filled in.
    std::optional<BlockingProcessInfo> blocker;
    if (s.blocker)
        blocker = BlockingProcessInfo{.pid = 4242, .appName = *s.blocker, .openFilePath = mountPoint + "/a.txt"};
    return DiskVolume({.id = s.share ? QStringLiteral("net-") + mountPoint : QStringLiteral("phys-sdb1-") + s.name,
                       .bsdName = s.share ? QString() : QStringLiteral("sdb1"),
                       .name = s.name,
                       .fileSystem = s.share ? FileSystemFormat::smb : s.fileSystem,
                       .mountPoint = s.state == VolumeMountState::unmounted ? std::nullopt
                                                                            : std::optional<QString>(mountPoint),
                       .totalBytes = 64'000'000'000,
                       .freeBytes = 16'000'000'000,
                       .isExternal = true,
                       .isNetworkShare = s.share,
                       .mountState = s.state,
                       .hasDirtyBit = s.dirty,
                       .blockingProcess = blocker,
                       .ghostFilesCount = s.ghosts,
                       .speedTestResult = s.speed});
}
