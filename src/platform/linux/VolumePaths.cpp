/*
 * Builds and recognises mount folder and device node paths; the tests only compare prefixes, so a
 * path need not exist and a bare "/media" does not match.
 */
#include "platform/VolumePaths.h"

#include "platform/linux/InvokingUser.h"

namespace platform {

// The same folder the NTFS engine mounts in: the invoking user's, also under sudo.
QString volumesFolder()
{
    return volumesFolderFor(invokingUser());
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

bool isDeviceNodePath(const QString& path)
{
    return path.startsWith(QLatin1String("/dev/"));
}

std::optional<QString> kernelNameOfNodePath(const QString& path)
{
    // The prefix is 5 characters long: "/dev/sda1" gives "sda1", "/dev/mapper/data" keeps
    // "mapper/data", and "/dev/" alone names no device.
    if (!isDeviceNodePath(path) || path.size() == 5)
        return std::nullopt;
    return path.mid(5);
}

} // namespace platform
