#pragma once

#include "core/model/FileSystemFormat.h"
#include "platform/ToolTable.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace diskutil {

// One run of a file-system tool: its absolute path and argument vector (no shell).
struct ToolCall {
    QString program;
    QStringList arguments;
    bool operator==(const ToolCall&) const = default;
};

// The file systems whose labels this tool can change, by libblkid's type.
std::optional<FileSystemFormat> relabelableFormat(const QString& blkidType);

// The label tool run for a file system: ntfslabel, exfatlabel or fatlabel with the node and
// the new name. The name has passed the label rules, so it cannot start with "-" and be read
// as an option. Nothing for other file systems.
std::optional<ToolCall> relabelCall(FileSystemFormat fileSystem, const QString& node, const QString& name,
                                    const platform::ToolTable& tools);

// What a format name of the erase command asks for: the file system to make, or the one-line
// reason it cannot be made ("APFS" and the Mac formats, unknown names). Names are matched
// without regard to letter case.
std::variant<FileSystemFormat, QString> eraseFormatNamed(const QString& formatName);

// The mkfs run: "mkfs.exfat -L <name> <node>" or "mkfs.fat -F 32 -n <name> <node>".
std::optional<ToolCall> eraseCall(FileSystemFormat fileSystem, const QString& node, const QString& name,
                                  const platform::ToolTable& tools);

} // namespace diskutil
