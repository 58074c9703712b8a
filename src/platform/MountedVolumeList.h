#pragma once

#include "platform/PlatformSlot.h"

#include <QList>
#include <QString>

#include <optional>

namespace platform {

// One visible mount as the mount table lists it; reading it never touches the volume, so it
// cannot hang on a dead network share.
struct VolumeMount {
    QString path;            // the mount point
    QString source;          // what it is mounted from: "/dev/sdb1", "//server/share", "host:/export"
    QString typeName;        // the kernel's file-system type: "fuseblk", "cifs", "ext4"
    bool isLocal = true;     // false for network file systems
    bool isReadOnly = false; // from the mount flags
    quint64 deviceNumber = 0; // the mounted file system's device number as the table gives it; 0 when not known
};

// What the system knows of one mounted volume; each value may be missing.
struct VolumeResourceValues {
    std::optional<QString> name;              // the file-system label
    std::optional<qint64> totalCapacity;
    std::optional<qint64> availableCapacity;  // free for an ordinary user
    std::optional<bool> isRemovable;
    std::optional<bool> isEjectable;
    std::optional<bool> isInternal;
    std::optional<bool> isLocal;
    std::optional<bool> isReadOnly;
    std::optional<QString> formatDescription; // "Windows NT File System (NTFS)", "ExFAT", ...
    // The device the mount names is still there (as isDevicePresent() answers for it);
    // nothing when the mount names no device.
    std::optional<bool> isDevicePresent;
};

// What one scan lists: the visible volumes, and the folders inside one folder.
struct VolumeListing {
    QList<VolumeMount> volumes;                 // as mountedVolumes()
    std::optional<QList<VolumeMount>> children; // as childFolders()
};

// The mounted volumes of the machine with the values the volume list shows.
class MountedVolumeList {
public:
    virtual ~MountedVolumeList() = default;

    // The visible mounted volumes in the mount table's order; pseudo and system file systems
    // (proc, tmpfs, cgroup, bind mounts of single files or folders, system images) are
    // hidden. Nothing when the mount table cannot be read. Never blocks on a volume.
    virtual std::optional<QList<VolumeMount>> mountedVolumes() const = 0;
    // Every mount point of the mount table, hidden ones included.
    virtual QList<QString> allMountPoints() const = 0;
    // The folders directly inside folder (hidden ones skipped), each with the mount that
    // holds it. Nothing when the folder cannot be listed.
    virtual std::optional<QList<VolumeMount>> childFolders(const QString& folder) const = 0;
    // Both of the above from one reading of the mount table; nothing when it cannot be read.
    virtual std::optional<VolumeListing> volumeListing(const QString& childrenOf) const
    {
        auto volumes = mountedVolumes();
        if (!volumes)
            return std::nullopt;
        return VolumeListing{.volumes = std::move(*volumes), .children = childFolders(childrenOf)};
    }

    // The nine values of a mount: statfs, sysfs, the device's own label and type. May block
    // (a hung network share, a dying drive): call from a worker and bound the wait.
    virtual std::optional<VolumeResourceValues> resourceValues(const VolumeMount& mount) const = 0;
    // The current user may create files at path (access rights and the read-only flag only).
    // May block like resourceValues().
    virtual bool isWritableByUser(const QString& path) const = 0;
    // The file-system UUID of the volume mounted at (or holding) path; nothing for volumes
    // without one (network shares) or when the device cannot be read.
    virtual std::optional<QString> volumeUUID(const QString& path) const = 0;
    // The block device with this kernel name ("sdb1", "loop3") is present: its node exists
    // and, for a loop device, it is still attached to an image.
    virtual bool isDevicePresent(const QString& kernelName) const = 0;

    static std::shared_ptr<MountedVolumeList> shared() { return PlatformSlot<MountedVolumeList>::get(); }
    static void install(std::shared_ptr<MountedVolumeList> l) { PlatformSlot<MountedVolumeList>::install(std::move(l)); }
};

} // namespace platform
