#include "platform/VolumePaths.h"

#include <pwd.h>
#include <unistd.h>

namespace platform {

QString volumesFolder()
{
    const uid_t uid = getuid();
    if (const passwd* entry = getpwuid(uid); entry && entry->pw_name)
        return QStringLiteral("/media/") + QString::fromLocal8Bit(entry->pw_name);
    return QStringLiteral("/media/") + QString::number(uid);
}

QString temporaryMountRoot()
{
    return QStringLiteral("/tmp/BrindleafVolumes");
}

QString temporaryMountRootPrefix()
{
    return temporaryMountRoot() + QLatin1Char('/');
}

bool isInVolumesFolder(const QString& path)
{
    return path.startsWith(QLatin1String("/media/")) || path.startsWith(QLatin1String("/run/media/"));
}

QString deviceNodePath(const QString& kernelName)
{
    return QStringLiteral("/dev/") + kernelName;
}

} // namespace platform
