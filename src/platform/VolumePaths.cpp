#include "platform/VolumePaths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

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

void removeEmptyMountFolder(const QString& mountPoint)
{
    static const QRegularExpression volumesFolderChild(QStringLiteral("^(/run)?/media/[^/]+/[^/]+$"));
    const QString clean = QDir::cleanPath(mountPoint);
    const bool madeForADrive = volumesFolderChild.match(clean).hasMatch()
        || (clean.startsWith(temporaryMountRootPrefix()) && !clean.mid(temporaryMountRootPrefix().size()).contains(QLatin1Char('/')));
    if (!madeForADrive)
        return;
    const QFileInfo info(clean);
    // rmdir takes only an empty folder, and never one that is still a mount point.
    if (info.isDir() && !info.isSymLink())
        QDir().rmdir(clean);
}

} // namespace platform
