/*
 * Both lookups clean the caller's path and scan entries() to the end, so of several mounts on the
 * same point the last listed wins.
 */
#include "platform/MountTable.h"

#include "platform/VolumePaths.h"

#include <QDir>

namespace platform {

std::optional<MountEntry> MountTable::entryContaining(const QString& path) const
{
    const QString clean = QDir::cleanPath(path);
    std::optional<MountEntry> best;
    for (const auto& entry : entries()) {
        if (!isPathAtOrBelow(clean, entry.mountPoint))
            continue;
        // Length picks the innermost mount: for /media/a/b, "/media/a" (8) beats "/" (1). With >
        // instead of >=, a covered mount would win.
        if (!best || entry.mountPoint.size() >= best->mountPoint.size())
            best = entry;
    }
    return best;
}

std::optional<MountEntry> MountTable::entryAt(const QString& mountPoint) const
{
    const QString clean = QDir::cleanPath(mountPoint);
    std::optional<MountEntry> found;
    for (const auto& entry : entries())
        if (entry.mountPoint == clean)
            found = entry;
    return found;
}

} // namespace platform
