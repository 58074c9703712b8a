#pragma once

#include "DiskUtilCommand.h"

#include <QStringList>

#include <variant>

namespace diskutil {

// "rename <node> <name>" and "eraseVolume <format> <name> <node>": the words after the verb.
std::variant<Command, UsageError> parseRename(const QStringList& words);
std::variant<Command, UsageError> parseEraseVolume(const QStringList& words);

} // namespace diskutil
