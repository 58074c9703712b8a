/*
 * Turns the values gathered for one mounted volume into its kind, format, name and finished
 * record. classify comes first, because the VolumeKind it returns steers the writability test, the
 * format and several of the record's fields. The answer of that test and the previous scan's
 * record then reach buildRecord through RecordInput.
 */
#include "monitor/VolumeScanRules.h"

#include "monitor/DiskMonitorService.h"
#include "platform/VolumePaths.h"

#include <QFileInfo>

#include <algorithm>

namespace volume_scan {

bool isFuseMount(const QString& mountSource, bool hasRecordedDevice)
{
    return mountSource.startsWith(QLatin1String("127.0.0.1:/")) || mountSource.contains(QLatin1String("fuse-t")) ||
           hasRecordedDevice;
}

bool isNetworkTypeName(const QString& typeName)
{
    // Type names come in lower case from the kernel: only another spelling is lowered first.
    const bool isLower = std::none_of(typeName.cbegin(), typeName.cend(), [](QChar c) { return c.isUpper(); });
    const QString lower = isLower ? typeName : typeName.toLower();
    // Whole names are compared, so nfs4 needs its own entry beside nfs, and fuse.sshfs matches
    // without drawing in other fuse types.
    for (const char* network : {"smbfs", "afpfs", "nfs", "webdav", "cifs",
                                // the same protocols under their Linux names
                                "smb3", "nfs4", "davfs", "fuse.sshfs"})
        if (lower == QLatin1String(network))
            return true;
    return false;
}

VolumeKind classify(const QString& path, const platform::VolumeMount& mount,
                    const platform::VolumeResourceValues& values, bool hasRecordedDevice)
{
    VolumeKind kind;
    // A recorded NTFS mount of a device the system knows to be internal stays internal: a
    // partition of the machine's own disk must never become a drive that eject-all, the hot
    // key or the sleep guard takes off.
    kind.isFuse = isFuseMount(mount.source, hasRecordedDevice && values.isInternal != true);
    if (kind.isFuse) {
        kind.isExternal = true;
        return kind;
    }
    if (isNetworkTypeName(mount.typeName) || values.isLocal == false) {
        kind.isNetworkShare = true;
        kind.isExternal = true;
        return kind;
    }
    // When the system gives no answer, only the root counts as internal.
    kind.isInternal = values.isInternal.value_or(path == QLatin1String("/"));
    // Internal wins over removable, so a volume reported as both is not external. With neither
    // removable nor ejectable set, the mount folder decides, and a volume can end up neither
    // internal nor external.
    if (kind.isInternal)
        kind.isExternal = false;
    else if (values.isRemovable.value_or(false) || values.isEjectable.value_or(false))
        kind.isExternal = true;
    else
        kind.isExternal = platform::isInVolumesFolder(path);
    return kind;
}

WritabilityTest writabilityTestFor(const QString& path, const VolumeKind& kind,
                                   const platform::VolumeResourceValues& values)
{
    // Only a share known to be read-only skips the test; an unknown value is still tested.
    if (kind.isNetworkShare)
        return values.isReadOnly == true ? WritabilityTest::none : WritabilityTest::userWritable;
    // buildRecord repeats this condition and shows these volumes as read-write without looking at
    // the writable flag, so change both together.
    if (kind.isInternal || path == QLatin1String("/"))
        return WritabilityTest::none;
    return WritabilityTest::trulyWritable;
}

std::optional<QString> deviceNameInSource(const QString& mountSource)
{
    return platform::kernelNameOfNodePath(mountSource);
}

QString fallbackDeviceName(const QString& path)
{
    return path == QLatin1String("/") ? QStringLiteral("disk3s1s1") : QStringLiteral("disk2s1");
}

FileSystemFormat fileSystemOf(const VolumeKind& kind, const QString& typeName,
                              const platform::VolumeResourceValues& values)
{
    const QString description = values.formatDescription.value_or(typeName);
    if (kind.isFuse)
        return FileSystemFormat::ntfs;
    // A parse counts only if it yields a network protocol, the type name before the description,
    // and smb stands in when neither does. A share thus never carries a disk format into the
    // record's connectionBus.
    if (kind.isNetworkShare) {
        if (const auto byType = DiskMonitorService::parseFileSystemFormat(typeName); isNetworkProtocol(byType))
            return byType;
        if (const auto byDescription = DiskMonitorService::parseFileSystemFormat(description);
            isNetworkProtocol(byDescription))
            return byDescription;
        return FileSystemFormat::smb;
    }
    return DiskMonitorService::parseFileSystemFormat(description);
}

QString displayName(const QString& path, const platform::VolumeResourceValues& values)
{
    if (values.name)
        return *values.name;
    const QString last = QFileInfo(path).fileName();
    // The path /media/STICK gives STICK; for / the last component is empty and the path itself is
    // shown.
    return last.isEmpty() ? path : last;
}

bool isOwnImage(const QString& path, const QString& name)
{
    return name.startsWith(QLatin1String("Brindleaf")) && platform::isInVolumesFolder(path) &&
           QFileInfo(path).fileName().startsWith(QLatin1String("Brindleaf"));
}

DiskVolume buildRecord(const RecordInput& in)
{
    const auto& kind = in.kind;
    // A missing, zero or smaller capacity, say 500000000, becomes 1000000000, so the total is
    // never zero; a missing or negative free size becomes 0.
    const qint64 total = std::max(in.values.totalCapacity.value_or(0), lowestTotalCapacity);
    const qint64 available = std::max<qint64>(in.values.availableCapacity.value_or(0), 0);

    VolumeMountState state = VolumeMountState::mountedReadOnly;
    if (kind.isNetworkShare)
        state = (in.values.isReadOnly != true && in.writable) ? VolumeMountState::mountedReadWrite
                                                             : VolumeMountState::mountedReadOnly;
    else if (kind.isInternal || in.path == QLatin1String("/"))
        state = VolumeMountState::mountedReadWrite;
    else
        state = in.writable ? VolumeMountState::mountedReadWrite : VolumeMountState::mountedReadOnly;

    // A share is keyed by its path (net-/media/x), a drive by device and name (phys-sdb1-STICK).
    // The ghost file and Spotlight values come from the previous record, else they would fall back
    // to 0 and false with every scan.
    return DiskVolume({
        .id = kind.isNetworkShare ? QStringLiteral("net-") + in.path
                                  : QStringLiteral("phys-") + in.bsdName + QLatin1Char('-') + in.name,
        .bsdName = kind.isNetworkShare ? QString() : in.bsdName,
        .name = in.name,
        .fileSystem = in.fileSystem,
        .mountPoint = in.path,
        .totalBytes = total,
        .freeBytes = available,
        .isExternal = kind.isNetworkShare || kind.isExternal,
        .isNetworkShare = kind.isNetworkShare,
        .networkSource = kind.isNetworkShare ? DiskMonitorService::sanitizeNetworkSource(in.mountSource) : std::nullopt,
        .connectionBus = kind.isNetworkShare ? rawValue(in.fileSystem)
                         : kind.isExternal   ? QStringLiteral("USB / Thunderbolt")
                                             : QStringLiteral("Apple Fabric NVMe"),
        .mountState = state,
        .hasDirtyBit = false,
        .ghostFilesCount = in.previous ? in.previous->ghostFilesCount : 0,
        .ghostFilesBytes = in.previous ? in.previous->ghostFilesBytes : 0,
        .isSpotlightDisabled = in.previous ? in.previous->isSpotlightDisabled : false,
        .isDemo = false,
    });
}

} // namespace volume_scan
