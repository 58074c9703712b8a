#pragma once

#include <QString>

#include <optional>

namespace platform {

// Where this platform mounts the user's drives: /media/<user>.
QString volumesFolder();
// The folder under which the application's own temporary engine mounts live.
QString temporaryMountRoot();       // "/tmp/BrindleafVolumes"
QString temporaryMountRootPrefix(); // the same with a trailing "/"
// The path lies in a folder where the system mounts removable drives (/media/..., /run/media/...).
bool isInVolumesFolder(const QString& path);
// The kernel device node of a kernel name: "/dev/" + name.
QString deviceNodePath(const QString& kernelName);
// The path names a device node ("/dev/sdb1"), as a mount source of a drive does.
bool isDeviceNodePath(const QString& path);
// The kernel name a device node path stands for ("/dev/sdb1" gives "sdb1"); nothing for
// anything else.
std::optional<QString> kernelNameOfNodePath(const QString& path);
// The path is the folder itself or lies inside it (the one "at or below a mount" test),
// compared as written: clean both first where they may hold "." or "//". Trailing slashes of
// the folder do not count; an empty folder holds nothing; "/" holds every absolute path.
bool isPathAtOrBelow(const QString& path, const QString& folder);
// Removes the folder a mount point leaves behind once unmounted, when it was made for a
// drive: a folder directly in a volumes folder (/media/<user>/<name>, /run/media/<user>/<name>)
// or in the temporary engine root. Only an empty folder that is no mount point goes, never
// a link; anything else stays.
void removeEmptyMountFolder(const QString& mountPoint);

} // namespace platform
