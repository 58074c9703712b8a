#pragma once

#include "BlockDevice.h"
#include "DiskUtilOperations.h"

#include "core/model/FileSystemFormat.h"
#include "platform/UDisksClient.h"

#include <QString>

#include <optional>

namespace diskutil {

// The desktop's road: where UDisks2 runs and manages the device, the commands go through it,
// and the system's policy decides what the user may do (no root needed for the user's own
// removable drives). The tools run directly only as root without it. Each function below
// answers nothing when the command is to take the tools' road, else what it achieved; a
// user who is not root and has no UDisks2 gets a refusal that says so. The system-disk lock
// and the busy refusal are the callers' and stand in front of both roads.

// Where the command would act for root only because sudo started it for someone else, the
// tools' road mounts for that user; UDisks2 would mount for root.
std::optional<ToolOutcome> mountThroughUDisks(const BlockDevice& device, bool readOnly);

// One mount point; never lazy. A mount that is not on a device UDisks2 manages (a network
// share, a FUSE mount without a device) takes the tools' road, which any user may try.
std::optional<ToolOutcome> unmountThroughUDisks(const QString& mountPoint);

// After everything on the disk was unmounted: detaches a loop device, powers a drive off.
std::optional<ToolOutcome> letGoThroughUDisks(const QString& diskName);

// Unmounts, relabels and mounts again (UDisks2 relabels none of these file systems while
// mounted), checking the name against the file system's label rules before anything.
std::optional<ToolOutcome> renameThroughUDisks(const BlockDevice& device, const QString& name);

// Unmounts, writes the new file system with its label and mounts it.
std::optional<ToolOutcome> eraseThroughUDisks(const BlockDevice& device, FileSystemFormat format,
                                              const QString& name);

// The one line a failure of the daemon gives, naming what was asked and why it was not done.
QString udisksFailureLine(const QString& what, const platform::UDisksFailure& failure);

// The mount options asked of UDisks2: never device files or set-user-id programs from a
// removable volume; NTFS read-only like the tools' road (writing goes through the engine).
QString udisksMountOptions(const QString& fileSystemType, bool readOnly);

// UDisks2's type name for a file system the erase command makes.
std::optional<QString> udisksFormatType(FileSystemFormat format);

} // namespace diskutil
