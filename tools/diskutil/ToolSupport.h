#pragma once

#include "platform/MountTable.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace diskutil {

struct ToolRun {
    int exitStatus = -1;
    QString firstLine; // the first non-empty line the tool printed (output and errors)

    bool succeeded() const { return exitStatus == 0; }
};

// Runs a system tool (argument vector, C locale, output captured) and waits for it.
ToolRun runTool(const QString& program, const QStringList& arguments);

// The mount at exactly this mount point, the topmost when several are stacked.
std::optional<platform::MountEntry> mountAt(const QString& mountPoint);

// FUSE file systems ("fuse", "fuseblk", "fuse.<name>").
bool isFuseType(const QString& fileSystemType);

// Removes the now empty folder of a mount point made under a volumes folder
// (/media/<user>/<name> or /run/media/<user>/<name>); anything else is left alone.
void removeMountFolder(const QString& mountPoint);

// Waits briefly until the kernel lists the mount (FUSE drivers may return first).
bool waitUntilMounted(const QString& mountPoint);

} // namespace diskutil
