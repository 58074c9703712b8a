#pragma once

#include "platform/MountTable.h"
#include "platform/MountedVolumeList.h"

#include <QList>
#include <QString>

#include <optional>

namespace platform {

// One line of the kernel's mount table with what the volume list needs of it.
struct MountTableLine {
    int id = 0;
    QString target;
    QString source;
    QString typeName;
    QString root;        // the folder of the file system that is mounted ("/" for a whole one)
    bool isReadOnly = false;
    bool isPseudo = false;
    bool isNetwork = false;
    quint64 deviceNumber = 0;
};

// The whole table of this process's mount namespace (readMountInfo()), in the kernel's
// order; nothing when it cannot be read.
std::optional<QList<MountTableLine>> readMountTable();
MountTableLine mountTableLineOf(const MountEntry& entry);

// Whether a mount is a volume a user would call a drive or a share: the root, network file
// systems, and whole file systems of block devices (or FUSE drivers mounted in the volumes
// folder or the temporary engine root). Pseudo file systems, bind mounts of single folders
// or files, system images (squashfs, erofs) and the kernel's own folders are hidden.
bool isVisibleVolume(const MountTableLine& line);

// Network file systems by their type name (cifs, smb3, nfs, nfs4, afpfs, davfs, fuse.sshfs...).
bool isNetworkFileSystemType(const QString& typeName);

// The visible volumes of a table; a path mounted over keeps its first place and takes the
// values of the mount on top.
QList<VolumeMount> visibleVolumes(const QList<MountTableLine>& table);

VolumeMount volumeMountOf(const MountTableLine& line);

} // namespace platform
