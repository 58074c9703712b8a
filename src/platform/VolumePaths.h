#pragma once

#include <QString>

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

} // namespace platform
