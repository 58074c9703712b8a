#include "platform/VolumePaths.h"

namespace platform {

bool isPathAtOrBelow(const QString& path, const QString& folder)
{
    QString base = folder;
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty())
        return false;
    if (base == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    // A plain prefix test would also take "/media/u/USB1/a" for "/media/u/USB".
    return path.startsWith(base) && (path.size() == base.size() || path[base.size()] == QLatin1Char('/'));
}

} // namespace platform
