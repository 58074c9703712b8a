#include "platform/MountTable.h"

#include <QDir>

namespace platform {

namespace {

bool holds(const QString& mountPoint, const QString& path)
{
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

} // namespace

std::optional<MountEntry> MountTable::entryContaining(const QString& path) const
{
    const QString clean = QDir::cleanPath(path);
    std::optional<MountEntry> best;
    for (const auto& entry : entries()) {
        if (!holds(entry.mountPoint, clean))
            continue;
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
