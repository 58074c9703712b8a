#pragma once

#include "platform/PlatformSlot.h"

#include <QString>
#include <QStringList>

namespace platform {

// Where this platform keeps each tool the system runs, so that the same code builds the
// same command lines on every platform. A tool this platform lacks has an empty path.
struct ToolTable {
    QString umount;
    QString mount;
    QString diskutil;   // the system's disk utility (ours: brindleaf-diskutil)
    QString lsof;
    QString sudo;
    QString sh;
    QString zsh;
    QString mkdir;
    QString chown;
    QString chmod;
    QString find;
    QString sleep;
    QString kill;
    QString losetup;
    QString findmnt;
    // The FUSE drivers the disk utility mounts with where the kernel has no driver of its own.
    QString ntfs3g;
    QString mountExfatFuse;
    QString fusefat;
    // The file-system tools the disk utility erases and relabels volumes with.
    QString mkfsExfat;
    QString mkfsFat;
    QString exfatlabel;
    QString fatlabel;
    QString ntfslabel;

    static std::shared_ptr<ToolTable> shared() { return PlatformSlot<ToolTable>::get(); }
    static void install(std::shared_ptr<ToolTable> t) { PlatformSlot<ToolTable>::install(std::move(t)); }
};

// The system's folders of executables, in the order a tool that is not in the table (the
// NTFS engine's) is looked for there.
QStringList systemToolFolders();

} // namespace platform
