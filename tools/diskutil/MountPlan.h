#pragma once

#include "platform/ToolTable.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace diskutil {

// How one file system is mounted: the program and its arguments, the device node and
// the mount point included.
struct MountPlan {
    QString program;
    QStringList arguments;
    bool readOnly = false;
    bool operator==(const MountPlan&) const = default;
};

struct MountRequest {
    QString fileSystemType;   // libblkid's TYPE: "ntfs", "exfat", "vfat", "ext4", ...
    bool readOnly = false;    // asked for with "mount readOnly"
    bool kernelHasDriver = false; // for kernelFileSystemType(fileSystemType)
    QString node;
    QString mountPoint;
    unsigned uid = 0;         // the user the volume is mounted for
    unsigned gid = 0;
};

// Every mount of a removable volume carries these: device nodes and set-user-ID bits on it
// have no effect.
extern const QStringList kRemovableVolumeOptions;

// The kernel's name of the driver for a libblkid type ("ntfs" is "ntfs3").
QString kernelFileSystemType(const QString& blkidType);

// The kernel's own driver where it has one, else the FUSE driver for NTFS, exFAT and FAT.
// NTFS is always mounted read-only: writing goes through the engine's own mount. The
// volumes of the three foreign file systems belong to the user they are mounted for.
// Nothing when no driver can mount the type.
std::optional<MountPlan> mountPlan(const MountRequest& request, const platform::ToolTable& tools);

} // namespace diskutil
