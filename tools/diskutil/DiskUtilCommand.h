#pragma once

#include <QString>
#include <QStringList>

#include <variant>

namespace diskutil {

// One request to the disk utility, as read from its command line. A new verb adds its
// own record here, one entry in the verb table of DiskUtilCommand.cpp and one runner.
struct UnmountCommand {
    QString target; // a mount point, or a device node under /dev/
    bool force = false;
    bool operator==(const UnmountCommand&) const = default;
};

struct MountCommand {
    QString node;
    bool readOnly = false;
    bool operator==(const MountCommand&) const = default;
};

struct EjectCommand {
    QString node;
    bool operator==(const EjectCommand&) const = default;
};

// Relabels the file system on node and mounts it again under the new name.
struct RenameCommand {
    QString node;
    QString name;
    bool operator==(const RenameCommand&) const = default;
};

// Erases node with a new file system ("ExFAT", "MS-DOS") and mounts it.
struct EraseVolumeCommand {
    QString format;
    QString name;
    QString node;
    bool operator==(const EraseVolumeCommand&) const = default;
};

using Command = std::variant<UnmountCommand, MountCommand, EjectCommand, RenameCommand, EraseVolumeCommand>;

struct UsageError {
    QString message;
    bool operator==(const UsageError&) const = default;
};

// The arguments after the program name.
std::variant<Command, UsageError> parseCommandLine(const QStringList& arguments);

// The synopsis of every verb, on one line.
QString usageText();

} // namespace diskutil
