#pragma once

#include <QList>
#include <QString>

namespace platform {

// A process that keeps something in use, as a process list names it.
struct FileSystemUser {
    qint32 pid = 0;
    QString name;
    bool operator==(const FileSystemUser&) const = default;
};

// Processes other than this one whose working or root directory, executable or an open file
// lies at or below the mount point. Only the links' texts are read, never the files: a hung
// FUSE driver cannot stall the look. Reads /proc: as root it sees every process, otherwise
// only the user's own.
QList<FileSystemUser> processesUsingMount(const QString& mountPoint);

// Processes other than this one that have the block device node itself open (a FUSE driver
// still finishing, a tool writing to the device).
QList<FileSystemUser> processesHoldingBlockDevice(quint64 deviceNumber);

// "name (pid)" for each, joined by ", ".
QString describeUsers(const QList<FileSystemUser>& users);

} // namespace platform
