#include "BlockDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <blkid/blkid.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace diskutil {

namespace {

QString sysfsDeviceFolder(quint64 deviceNumber)
{
    return QFileInfo(QStringLiteral("/sys/dev/block/%1:%2").arg(major(deviceNumber)).arg(minor(deviceNumber)))
        .canonicalFilePath();
}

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
    device.deviceNumber = info.st_rdev;
    const QString folder = sysfsDeviceFolder(info.st_rdev);
    if (folder.isEmpty())
        return QStringLiteral("%1 is not known to the kernel").arg(path);
    device.kernelName = QFileInfo(folder).fileName();
    device.node = QStringLiteral("/dev/") + device.kernelName;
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
    QFile swaps(QStringLiteral("/proc/swaps"));
    if (!swaps.open(QIODevice::ReadOnly))
        return false;
    const auto lines = QString::fromUtf8(swaps.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const auto& line : lines.mid(1)) {
        const QString file = line.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        struct stat info {};
        if (stat(QFile::encodeName(file).constData(), &info) == 0 && S_ISBLK(info.st_mode)
            && info.st_rdev == device.deviceNumber)
            return true;
    }
    return false;
}

QStringList mountPointsOf(const BlockDevice& device, const QList<platform::MountEntry>& entries)
{
    QStringList points;
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        const bool sameSource = it->source.startsWith(QLatin1Char('/')) && canonicalOrClean(it->source) == device.node;
        if ((sameSource || it->deviceNumber == device.deviceNumber) && !points.contains(it->mountPoint))
            points.append(it->mountPoint);
    }
    return points;
}

std::optional<FileSystemProbe> probeFileSystem(const QString& node)
{
    blkid_probe probe = blkid_new_probe_from_filename(QFile::encodeName(node).constData());
    if (!probe)
        return std::nullopt;
    blkid_probe_enable_superblocks(probe, 1);
    blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_TYPE);
    std::optional<FileSystemProbe> found;
    if (blkid_do_safeprobe(probe) == 0) {
        const char* type = nullptr;
        const char* label = nullptr;
        if (blkid_probe_lookup_value(probe, "TYPE", &type, nullptr) == 0 && type) {
            found = FileSystemProbe{.type = QString::fromUtf8(type)};
            if (blkid_probe_lookup_value(probe, "LABEL", &label, nullptr) == 0 && label)
                found->label = QString::fromUtf8(label);
        }
    }
    blkid_free_probe(probe);
    return found;
}

} // namespace diskutil
