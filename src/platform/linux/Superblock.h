#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// What libblkid reads from a device's superblock. Shared by the volume list and the disk
// utility, so both name a volume's file system and label alike.
struct SuperblockValues {
    std::optional<QString> label;
    std::optional<QString> type;    // "ntfs", "exfat", "vfat", "ext4", ...
    std::optional<QString> uuid;
    std::optional<QString> version; // "FAT32", "FAT16", ... where the type has versions
    bool probed = false;            // a file system was found
};

// Probes the superblock of the device node, first only for the likely types (one prober
// instead of every one blkid knows, which costs a read at dozens of offsets), then for every
// type. Needs read access to the node; partition tables are not looked at.
SuperblockValues probeSuperblock(const QString& devicePath, const QStringList& likelyTypes = {});

} // namespace platform
