/*
 * Compares paths as text, without touching the disk or resolving links.
 */
#include "services/blocker/PathOnMount.h"

bool isPathOnMount(const QString& path, const QString& mountPoint)
{
    QString base = mountPoint;
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty())
        return false;
    // Appending a slash to the root would give "//", which ordinary paths do not start with.
    if (base == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == base || path.startsWith(base + QLatin1Char('/'));
}
