#pragma once

#include "DiskUtilCommand.h"

#include <QString>

namespace diskutil {

// What a command achieved: on success an optional line for standard output, on failure
// the one line for standard error.
struct ToolOutcome {
    bool succeeded = false;
    QString line;

    static ToolOutcome done(QString line = {}) { return {true, std::move(line)}; }
    static ToolOutcome failed(QString line) { return {false, std::move(line)}; }
};

// Never lazy: a volume in use stays mounted and the command fails. "force" adds
// "umount -f" where it forces something without breaking the mount (not for FUSE, whose
// connection it would abort while the volume stays mounted).
ToolOutcome run(const UnmountCommand& command);
// Mounts under /media/<user>/<label>; NTFS always read-only.
ToolOutcome run(const MountCommand& command);
// Unmounts everything on the device's disk, flushes it and powers it off (or detaches a
// loop device).
ToolOutcome run(const EjectCommand& command);
// Both refuse any device on a disk that carries the running system, check the name against
// the file system's label rules before touching anything, and mount the volume afterwards
// under its new name (Relabel.cpp, EraseVolume.cpp).
ToolOutcome run(const RenameCommand& command);
ToolOutcome run(const EraseVolumeCommand& command);

ToolOutcome runCommand(const Command& command);

} // namespace diskutil
