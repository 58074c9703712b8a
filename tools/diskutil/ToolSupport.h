#pragma once

#include "platform/MountTable.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace diskutil {

struct ToolRun {
    int exitStatus = -1;
    QStringList lines; // the non-empty lines the tool printed (output and errors), trimmed

    bool succeeded() const { return exitStatus == 0; }
    // The line that says why the tool failed: the last one that is not a mere warning (tools
    // warn first and give the reason last), else the first line.
    QString reason() const;
    QString firstLine() const { return lines.value(0); }
};

// Runs a system tool (argument vector, output captured) and waits for it. Its messages are
// in English and its text is UTF-8 (C.UTF-8), so labels in any script pass through unharmed.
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

// The mount point still answers: a FUSE mount whose driver died fails every access with
// "Transport endpoint is not connected" while the kernel still lists it.
bool isMountAlive(const QString& mountPoint);

} // namespace diskutil
