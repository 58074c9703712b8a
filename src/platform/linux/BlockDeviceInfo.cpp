#include "platform/linux/BlockDeviceInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <blkid/blkid.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <mutex>
#include <vector>

namespace platform {

namespace {

QString readSysfsLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readLine()).trimmed();
}

// The device's folder under /sys/devices, found through its device number.
std::optional<QString> sysfsDevicePath(dev_t device)
{
    const QString link = QStringLiteral("/sys/dev/block/%1:%2").arg(major(device)).arg(minor(device));
    const QString resolved = QFileInfo(link).canonicalFilePath();
    if (resolved.isEmpty())
        return std::nullopt;
    return resolved;
}

// The whole disk a partition belongs to (its parent folder in sysfs), or the device itself.
QString wholeDiskPath(const QString& sysPath)
{
    if (QFileInfo::exists(sysPath + QStringLiteral("/partition")))
        return QFileInfo(sysPath).path();
    return sysPath;
}

bool isOnUnpluggableBus(const QString& sysPath)
{
    for (const char* marker : {"/usb", "/firewire/", "/fw", "/thunderbolt/", "/mmc_host/", "/memstick"})
        if (sysPath.contains(QLatin1String(marker)))
            return true;
    return sysPath.contains(QLatin1String("/virtual/block/loop"));
}

bool isEjectable(const QString& diskPath, int depth = 0)
{
    if (isOnUnpluggableBus(diskPath))
        return true;
    // Mapped and RAID devices (dm-0, md0) sit on whatever their member disks sit on.
    if (depth < 4) {
        const QDir slaves(diskPath + QStringLiteral("/slaves"));
        for (const QString& slave : slaves.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString slavePath = QFileInfo(slaves.filePath(slave)).canonicalFilePath();
            if (!slavePath.isEmpty() && isEjectable(wholeDiskPath(slavePath), depth + 1))
                return true;
        }
    }
    return false;
}

struct SuperblockValues {
    std::optional<QString> label;
    std::optional<QString> type;
    std::optional<QString> uuid;
    std::optional<QString> version;
    bool probed = false;
};

// Probes the superblock, first only for the types the mount suggests (one prober instead
// of every one blkid knows, which costs a read at dozens of offsets), then for every type.
SuperblockValues probeSuperblock(const QString& devicePath, const QStringList& likelyTypes)
{
    SuperblockValues values;
    const int fd = ::open(devicePath.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return values;
    blkid_probe probe = blkid_new_probe();
    if (probe && blkid_probe_set_device(probe, fd, 0, 0) == 0) {
        blkid_probe_enable_superblocks(probe, 1);
        blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID | BLKID_SUBLKS_TYPE |
                                                     BLKID_SUBLKS_VERSION);
        blkid_probe_enable_partitions(probe, 0);

        bool found = false;
        if (!likelyTypes.isEmpty()) {
            std::vector<QByteArray> names;
            for (const QString& type : likelyTypes)
                names.push_back(type.toLatin1());
            std::vector<char*> list;
            for (auto& name : names)
                list.push_back(name.data());
            list.push_back(nullptr);
            blkid_probe_filter_superblocks_type(probe, BLKID_FLTR_ONLYIN, list.data());
            found = blkid_do_safeprobe(probe) == 0;
            blkid_probe_reset_superblocks_filter(probe);
        }
        if (!found)
            found = blkid_do_safeprobe(probe) == 0;

        if (found) {
            values.probed = true;
            const auto value = [probe](const char* name) -> std::optional<QString> {
                const char* data = nullptr;
                if (blkid_probe_lookup_value(probe, name, &data, nullptr) == 0 && data && *data)
                    return QString::fromUtf8(data);
                return std::nullopt;
            };
            values.label = value("LABEL");
            values.type = value("TYPE");
            values.uuid = value("UUID");
            values.version = value("VERSION");
        }
    }
    if (probe)
        blkid_free_probe(probe);
    ::close(fd);
    return values;
}

// The superblock types a mount of this kernel type can hold: the type itself, or for a
// FUSE block mount the file systems that have FUSE drivers. Some of those drivers (fusefat)
// mount as plain "fuse" while naming their device.
QStringList likelySuperblockTypes(const QString& mountType)
{
    if (mountType == QLatin1String("fuseblk") || mountType == QLatin1String("fuse"))
        return {QStringLiteral("ntfs"), QStringLiteral("exfat"), QStringLiteral("vfat")};
    if (mountType == QLatin1String("ntfs3"))
        return {QStringLiteral("ntfs")};
    if (mountType == QLatin1String("msdos"))
        return {QStringLiteral("vfat")};
    if (mountType.isEmpty())
        return {};
    return {mountType};
}

// udev writes "\x20"-style escapes into the names of its /dev/disk/by-label links.
QString decodeUdevName(const QString& name)
{
    QByteArray out;
    const QByteArray raw = name.toUtf8();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 3 < raw.size() && raw[i + 1] == 'x') {
            bool ok = false;
            const int byte = raw.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(static_cast<char>(byte));
                i += 3;
                continue;
            }
        }
        out.append(raw[i]);
    }
    return QString::fromUtf8(out);
}

std::optional<QString> udevLinkNameFor(const QString& folder, const QString& canonicalDevice)
{
    const QDir dir(folder);
    for (const QString& entry : dir.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (QFileInfo(dir.filePath(entry)).canonicalFilePath() == canonicalDevice)
            return decodeUdevName(entry);
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> kernelNameOfDevice(const QString& devicePath)
{
    struct stat info {};
    if (::stat(devicePath.toLocal8Bit().constData(), &info) != 0 || !S_ISBLK(info.st_mode))
        return std::nullopt;
    const auto sysPath = sysfsDevicePath(info.st_rdev);
    if (!sysPath)
        return std::nullopt;
    return QFileInfo(*sysPath).fileName();
}

namespace {

// A few bytes of a sysfs attribute, read without Qt's file machinery (this runs on every scan).
QByteArray readAttribute(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buffer[256];
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return count > 0 ? QByteArray(buffer, count).trimmed() : QByteArray();
}

// What tells that a device still holds what was read from it: its disk sequence number
// (new for every medium attached, every loop image set up) and the sectors written to it
// (a relabel or a format writes). Reading both costs two small sysfs reads instead of a
// sysfs walk and a superblock probe.
QByteArray deviceStamp(dev_t device)
{
    const QByteArray base = QByteArray("/sys/dev/block/") + QByteArray::number(major(device)) + ':' +
                            QByteArray::number(minor(device));
    QByteArray sequence = readAttribute((base + "/diskseq").constData());
    if (sequence.isEmpty())
        sequence = readAttribute((base + "/../diskseq").constData()); // a partition: its disk's
    const QList<QByteArray> counters = readAttribute((base + "/stat").constData()).simplified().split(' ');
    if (sequence.isEmpty() || counters.size() < 7)
        return {};
    return sequence + '/' + counters[6];
}

struct CachedDevice {
    QByteArray stamp;
    QString mountType;
    BlockDeviceInfo info;
};

std::mutex& cacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

QHash<quint64, CachedDevice>& deviceCache()
{
    static QHash<quint64, CachedDevice> cache;
    return cache;
}

std::optional<BlockDeviceInfo> readBlockDevice(const QString& devicePath, dev_t device, const QString& mountType)
{
    const auto sysPath = sysfsDevicePath(device);
    if (!sysPath)
        return std::nullopt;

    BlockDeviceInfo info;
    info.kernelName = QFileInfo(*sysPath).fileName();
    const QString disk = wholeDiskPath(*sysPath);
    info.isRemovable = readSysfsLine(disk + QStringLiteral("/removable")) == QLatin1String("1");
    info.isEjectable = info.isRemovable || isEjectable(disk);

    const SuperblockValues superblock = probeSuperblock(devicePath, likelySuperblockTypes(mountType));
    if (superblock.probed) {
        info.label = superblock.label;
        info.uuid = superblock.uuid;
        info.type = superblock.type;
        info.version = superblock.version;
    } else {
        const QString canonical = QFileInfo(devicePath).canonicalFilePath();
        info.label = udevLinkNameFor(QStringLiteral("/dev/disk/by-label"), canonical);
        info.uuid = udevLinkNameFor(QStringLiteral("/dev/disk/by-uuid"), canonical);
    }
    return info;
}

} // namespace

std::optional<BlockDeviceInfo> blockDeviceInfo(const QString& devicePath, const QString& mountType)
{
    struct stat node {};
    if (::stat(devicePath.toLocal8Bit().constData(), &node) != 0 || !S_ISBLK(node.st_mode))
        return std::nullopt;

    const QByteArray stamp = deviceStamp(node.st_rdev);
    const auto key = static_cast<quint64>(node.st_rdev);
    if (!stamp.isEmpty()) {
        std::lock_guard lock(cacheMutex());
        if (auto it = deviceCache().constFind(key);
            it != deviceCache().constEnd() && it->stamp == stamp && it->mountType == mountType)
            return it->info;
    }

    auto info = readBlockDevice(devicePath, node.st_rdev, mountType);
    if (info && !stamp.isEmpty()) {
        std::lock_guard lock(cacheMutex());
        if (deviceCache().size() > 256)
            deviceCache().clear();
        deviceCache().insert(key, CachedDevice{.stamp = stamp, .mountType = mountType, .info = *info});
    }
    return info;
}

QString formatDescriptionForType(const QString& blkidType, const std::optional<QString>& fatVersion)
{
    static const QHash<QString, QString> descriptions{
        {QStringLiteral("ntfs"), QStringLiteral("Windows NT File System (NTFS)")},
        {QStringLiteral("ntfs3"), QStringLiteral("Windows NT File System (NTFS)")},
        {QStringLiteral("exfat"), QStringLiteral("ExFAT")},
        {QStringLiteral("hfsplus"), QStringLiteral("Mac OS Extended")},
        {QStringLiteral("hfs"), QStringLiteral("Mac OS Standard (HFS)")},
        {QStringLiteral("apfs"), QStringLiteral("APFS")},
        {QStringLiteral("cifs"), QStringLiteral("SMB")},
        {QStringLiteral("smb3"), QStringLiteral("SMB")},
        {QStringLiteral("smbfs"), QStringLiteral("SMB")},
        {QStringLiteral("nfs"), QStringLiteral("NFS")},
        {QStringLiteral("nfs4"), QStringLiteral("NFS")},
        {QStringLiteral("afpfs"), QStringLiteral("AFP")},
        {QStringLiteral("davfs"), QStringLiteral("WebDAV")},
        {QStringLiteral("fuse.davfs2"), QStringLiteral("WebDAV")},
        {QStringLiteral("webdav"), QStringLiteral("WebDAV")},
    };
    if (blkidType == QLatin1String("vfat") || blkidType == QLatin1String("msdos"))
        return fatVersion && *fatVersion != QLatin1String("FAT32") ? QStringLiteral("MS-DOS (FAT)")
                                                                   : QStringLiteral("MS-DOS (FAT32)");
    return descriptions.value(blkidType, blkidType);
}

} // namespace platform
