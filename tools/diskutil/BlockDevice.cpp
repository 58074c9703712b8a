/*
 * Identifies block devices and answers questions about them from sysfs, the mount table, the swap
 * list and the superblock. A lookup starts from a path, takes the device number from stat and
 * follows it into sysfs, where the kernel name and the parent disk are found. The other functions
 * work from that result or from a bare kernel name or node. Nothing is cached here, so each answer
 * reflects the moment of the call.
 */
#include "BlockDevice.h"

#include "platform/VolumePaths.h"
#include "platform/linux/Superblock.h"
#include "platform/linux/SwapAreas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace diskutil {

namespace {

// The entry is a symbolic link named by number, so 8:17 leads to a folder ending in
// "block/sdb/sdb1". The result is empty when the kernel has no such device.
QString sysfsDeviceFolder(quint64 deviceNumber)
{
    return QFileInfo(QStringLiteral("/sys/dev/block/%1:%2").arg(major(deviceNumber)).arg(minor(deviceNumber)))
        .canonicalFilePath();
}

// canonicalFilePath returns an empty string for a path that does not exist, so a node that has
// vanished is still compared by its cleaned-up text.
QString canonicalOrClean(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
}

} // namespace

std::variant<BlockDevice, QString> findBlockDevice(const QString& path)
{
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("%1 does not exist").arg(path);
    if (!S_ISBLK(info.st_mode))
        return QStringLiteral("%1 is not a block device").arg(path);

    BlockDevice device;
    // st_rdev is the device that the node stands for; st_dev would be the file system on which the
    // node itself lies.
    device.deviceNumber = info.st_rdev;
    const QString folder = sysfsDeviceFolder(info.st_rdev);
    if (folder.isEmpty())
        return QStringLiteral("%1 is not known to the kernel").arg(path);
    device.kernelName = QFileInfo(folder).fileName();
    device.node = platform::deviceNodePath(device.kernelName);
    // Only a partition's folder has a "partition" entry, and that folder lies inside its disk's
    // folder. For "sdb/sdb1" the parent gives "sdb".
    device.diskName = QFileInfo::exists(folder + QStringLiteral("/partition"))
                          ? QFileInfo(QFileInfo(folder).path()).fileName()
                          : device.kernelName;
    return device;
}

QStringList partitionsOf(const QString& diskName)
{
    QStringList partitions;
    const QString folder = QStringLiteral("/sys/class/block/") + diskName;
    for (const auto& entry : entriesOf(folder))
        if (QFileInfo::exists(folder + QLatin1Char('/') + entry + QStringLiteral("/partition")))
            partitions.append(entry);
    return partitions;
}

QStringList holdersOf(const QString& kernelName)
{
    return entriesOf(QStringLiteral("/sys/class/block/") + kernelName + QStringLiteral("/holders"));
}

bool isActiveSwap(const BlockDevice& device)
{
    return platform::isActiveSwapDevice(device.deviceNumber);
}

QStringList mountPointsOf(const BlockDevice& device, const QList<platform::MountEntry>& entries)
{
    QStringList points;
    // Walking the table backwards puts the latest mount first, and a point mounted more than once
    // is listed once, at its latest place.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (belongsTo(*it, device) && !points.contains(it->mountPoint))
            points.append(it->mountPoint);
    }
    return points;
}

std::optional<FileSystemProbe> probeFileSystem(const QString& node)
{
    const auto values = platform::probeSuperblock(node);
    if (!values.probed || !values.type)
        return std::nullopt;
    return FileSystemProbe{.type = *values.type, .label = values.label.value_or(QString())};
}

bool belongsTo(const platform::MountEntry& entry, const BlockDevice& device)
{
    // A source without a leading slash, such as "tmpfs", is a plain name. Resolving it as a path
    // would look it up in the current folder.
    const bool sameSource = entry.source.startsWith(QLatin1Char('/')) && canonicalOrClean(entry.source) == device.node;
    return sameSource || entry.deviceNumber == device.deviceNumber;
}

} // namespace diskutil
