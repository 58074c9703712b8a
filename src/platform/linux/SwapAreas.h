#pragma once

#include <QStringList>

#include <optional>

namespace platform {

// The paths of the active swap areas (devices and files) as /proc/swaps lists them, with
// its octal escapes undone; nothing when the table cannot be read. Shared by the system-disk
// lock of the volume list and the disk utility.
std::optional<QStringList> activeSwapAreas();

// The block device with this device number is an active swap area.
bool isActiveSwapDevice(quint64 deviceNumber);

// Undoes the \ooo escapes the kernel's tables write for blanks and a few other characters.
QString unescapeKernelTableField(const QString& field);

} // namespace platform
