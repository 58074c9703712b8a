#pragma once

#include "core/model/DiskVolume.h"
#include "platform/ToolTable.h"

#include <QString>

// Where and under which name one volume is mounted read/write, taken from its record.
struct NTFSMountTarget {
    QString device;      // "/dev/" + kernel name
    QString base;        // the name with "/" made "_" (the kernel name when the name is empty)
    QString volumeLabel; // base with blanks and commas made "_", safe inside the option list
    QString mountPoint;  // the volume's own mount point, else the volumes folder + "/" + base
};

NTFSMountTarget ntfsMountTarget(const DiskVolume& volume, const QString& volumesFolder);

// ntfs-3g's options for a read/write mount owned by the given user.
QString ntfsMountOptions(unsigned uid, unsigned gid, const QString& volumeLabel);

struct NTFSMountScriptInput {
    platform::ToolTable tools;
    QString goNfsv4Path; // empty when absent
    QString ntfs3gPath;
    QString ntfsfixPath; // empty when absent
    QString device;
    QString mountPoint;
    QString options;
    unsigned uid = 0;
    unsigned gid = 0;
};

// The exit status of the mount script when the volume is in use: nothing was changed.
inline constexpr int kNTFSMountScriptBusyStatus = 16;
// The line it prints then, so the caller can tell from the log of the privileged command.
inline const QString kNTFSMountScriptBusyLine = QStringLiteral("brindleaf: the volume is in use; nothing was changed");

// The root script that replaces the system's mount of the device with an ntfs-3g
// read/write mount, clearing Windows' dirty flag and trying once more when the first
// attempt fails. Its exit status is that of the last ntfs-3g run, or
// kNTFSMountScriptBusyStatus when the device stayed mounted (a program uses it): then
// nothing else ran.
QString buildNTFSMountScript(const NTFSMountScriptInput& input);
