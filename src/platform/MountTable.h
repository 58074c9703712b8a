#pragma once

#include "platform/PlatformSlot.h"

#include <QList>
#include <QString>

#include <optional>

namespace platform {

// One line of the kernel's mount table.
struct MountEntry {
    int id = 0;
    int parentId = 0;
    QString source;          // "/dev/sdb1", "//server/share", "ntfs-3g"-style names for some FUSE mounts
    QString mountPoint;
    QString fileSystemType;  // "ext4", "fuseblk", "cifs", ...
    QString options;         // per-mount and per-superblock options, comma separated
    bool readOnly = false;
    quint64 deviceNumber = 0; // st_dev of files on this mount
    QString root;            // the folder of the file system that is mounted ("/" for a whole one)
    bool isPseudo = false;   // proc, sysfs, cgroup, tmpfs...: no storage of its own
    bool isNetwork = false;  // by libmount's list of network file systems
};

// Capacities of the file system that holds a path.
struct FileSystemStats {
    qint64 totalBytes = 0;
    qint64 freeBytes = 0;      // free for an ordinary user
    bool readOnly = false;
};

class MountTable {
public:
    virtual ~MountTable() = default;

    // Every mount, in the kernel's order (a later entry may cover an earlier one).
    virtual QList<MountEntry> entries() const = 0;
    // Blocking statfs; may hang on a dead network share, so callers bound it.
    virtual std::optional<FileSystemStats> stats(const QString& path) const = 0;

    // The mount that holds path: the longest mount point that is path or one of its
    // parents; among equal ones the latest, which is the one on top.
    std::optional<MountEntry> entryContaining(const QString& path) const;
    std::optional<MountEntry> entryAt(const QString& mountPoint) const;

    static std::shared_ptr<MountTable> shared() { return PlatformSlot<MountTable>::get(); }
    static void install(std::shared_ptr<MountTable> t) { PlatformSlot<MountTable>::install(std::move(t)); }
};

} // namespace platform
