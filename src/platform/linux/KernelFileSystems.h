#pragma once

#include <QString>

namespace platform {

// The running kernel can mount this file-system type itself: /proc/filesystems lists it,
// or its module is loaded, built in or installed for this kernel (mount loads it on demand).
bool kernelSupportsFileSystem(const QString& type);

} // namespace platform
