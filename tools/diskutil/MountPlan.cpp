#include "MountPlan.h"

namespace diskutil {

const QStringList kRemovableVolumeOptions{QStringLiteral("nodev"), QStringLiteral("nosuid")};

QString kernelFileSystemType(const QString& blkidType)
{
    return blkidType == QLatin1String("ntfs") ? QStringLiteral("ntfs3") : blkidType;
}

std::optional<MountPlan> mountPlan(const MountRequest& r, const platform::ToolTable& tools)
{
    const QString& type = r.fileSystemType;
    const bool isNTFS = type == QLatin1String("ntfs");
    const bool isForeign = isNTFS || type == QLatin1String("exfat") || type == QLatin1String("vfat");
    const bool readOnly = r.readOnly || isNTFS;

    // A removable volume is anyone's to make: a device node or a set-user-ID program on it
    // must never open another disk or run as root.
    QStringList options;
    if (readOnly)
        options.append(QStringLiteral("ro"));
    options.append(kRemovableVolumeOptions);
    if (isForeign)
        options.append({QStringLiteral("uid=%1").arg(r.uid), QStringLiteral("gid=%1").arg(r.gid)});

    if (r.kernelHasDriver && !type.isEmpty()) {
        QStringList arguments{QStringLiteral("-t"), kernelFileSystemType(type)};
        arguments.append({QStringLiteral("-o"), options.join(QLatin1Char(','))});
        arguments.append({r.node, r.mountPoint});
        return MountPlan{.program = tools.mount, .arguments = arguments, .readOnly = readOnly};
    }

    if (isNTFS)
        return MountPlan{.program = tools.ntfs3g,
                         .arguments = {QStringLiteral("-o"), options.join(QLatin1Char(',')), r.node, r.mountPoint},
                         .readOnly = true};
    if (type == QLatin1String("exfat"))
        return MountPlan{.program = tools.mountExfatFuse,
                         .arguments = {QStringLiteral("-o"), options.join(QLatin1Char(',')), r.node, r.mountPoint},
                         .readOnly = readOnly};
    if (type == QLatin1String("vfat")) {
        // fusefat names its mounts after itself and keeps them to root unless told otherwise;
        // the device as source name lets the mount be found again by its node.
        QStringList fatOptions{readOnly ? QStringLiteral("ro") : QStringLiteral("rw+")};
        fatOptions.append(kRemovableVolumeOptions);
        fatOptions.append({QStringLiteral("uid=%1").arg(r.uid), QStringLiteral("gid=%1").arg(r.gid),
                           QStringLiteral("allow_other"), QStringLiteral("fsname=") + r.node});
        return MountPlan{.program = tools.fusefat,
                         .arguments = {QStringLiteral("-o"), fatOptions.join(QLatin1Char(',')), r.node, r.mountPoint},
                         .readOnly = readOnly};
    }
    return std::nullopt;
}

} // namespace diskutil
