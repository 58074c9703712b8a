#include "platform/linux/BlockDeviceInfo.h"

#include "platform/linux/MountInfoReader.h"
#include "platform/linux/Superblock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// /sys/dev/block, kept open: each device's link in it is then one step to look up, not a walk
// from the root (this runs for every new device of a scan). Never closed.
int sysDevBlockFolder()
{
    static const int folder = ::open("/sys/dev/block", O_PATH | O_DIRECTORY | O_CLOEXEC);
    return folder;
}

// The device's link name in /sys/dev/block ("7:3").
QByteArray deviceLinkName(dev_t device)
{
    return QByteArray::number(major(device)) + ':' + QByteArray::number(minor(device));
}

// The device's folder under /sys/devices, found through its device number. The kernel's
// link there is relative ("../../devices/..."): one readlink instead of resolving every part.
std::optional<QString> sysfsDevicePath(dev_t device)
{
    const QByteArray link = "/sys/dev/block/" + deviceLinkName(device);
    char target[PATH_MAX];
    const int folder = sysDevBlockFolder();
    const ssize_t length = folder >= 0 ? ::readlinkat(folder, deviceLinkName(device).constData(), target, sizeof target - 1)
                                       : ::readlink(link.constData(), target, sizeof target - 1);
    if (length > 0) {
        QByteArray resolved("/sys/dev/block/");
        QByteArray rest(target, length);
        while (rest.startsWith("../")) {
            rest.remove(0, 3);
            resolved.chop(1);
            resolved.truncate(resolved.lastIndexOf('/') + 1);
        }
        if (!rest.contains("/../") && !rest.startsWith('/') && resolved.startsWith("/sys/"))
            return QString::fromLocal8Bit(resolved + rest);
    }
    const QString resolved = QFileInfo(QString::fromLocal8Bit(link)).canonicalFilePath();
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
QByteArray readAttribute(const char* path, int folder = AT_FDCWD)
{
    const int fd = ::openat(folder, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buffer[256];
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return count > 0 ? QByteArray(buffer, count).trimmed() : QByteArray();
}

// The two sysfs attributes of a device that make its stamp. They are kept open for the
// first devices (reading an open attribute again from its start gives its current value
// without looking up its path); past that many, descriptors are not worth holding.
class StampAttributes {
public:
    // folder: the device's sysfs folder, open, or AT_FDCWD to find it by number.
    StampAttributes(dev_t device, int folder)
        : m_base(QByteArray("/sys/dev/block/") + QByteArray::number(major(device)) + ':' + QByteArray::number(minor(device)))
    {
        if (openCount().fetch_add(1) >= kMostKeptOpen) {
            openCount().fetch_sub(1);
            return;
        }
        // Opened from the device's folder: each is one step, not a walk through sysfs.
        const QByteArray prefix = folder == AT_FDCWD ? m_base + '/' : QByteArray();
        m_sequence = ::openat(folder, (prefix + "diskseq").constData(), O_RDONLY | O_CLOEXEC);
        if (m_sequence < 0) // a partition: its disk's
            m_sequence = ::openat(folder, (prefix + "../diskseq").constData(), O_RDONLY | O_CLOEXEC);
        m_counters = ::openat(folder, (prefix + "stat").constData(), O_RDONLY | O_CLOEXEC);
    }
    ~StampAttributes()
    {
        if (m_sequence >= 0)
            ::close(m_sequence);
        if (m_counters >= 0)
            ::close(m_counters);
        if (m_sequence >= 0 || m_counters >= 0)
            openCount().fetch_sub(1);
    }
    StampAttributes(const StampAttributes&) = delete;
    StampAttributes& operator=(const StampAttributes&) = delete;

    // What tells that a device still holds what was read from it: its disk sequence number
    // (new for every medium attached, every loop image set up) and the sectors written to
    // it (a relabel or a format writes). Not valid when it cannot be read (the device is gone).
    struct Stamp {
        quint64 sequence = 0;
        quint64 written = 0;
        bool valid = false;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stamp() const
    {
        char sequence[64];
        char counters[256];
        qsizetype sequenceRead = m_sequence >= 0 ? readAgain(m_sequence, sequence, sizeof sequence)
                                                 : readInto(m_base + "/diskseq", sequence, sizeof sequence);
        if (sequenceRead <= 0 && m_sequence < 0) // a partition: its disk's
            sequenceRead = readInto(m_base + "/../diskseq", sequence, sizeof sequence);
        const qsizetype countersRead = m_counters >= 0 ? readAgain(m_counters, counters, sizeof counters)
                                                       : readInto(m_base + "/stat", counters, sizeof counters);
        const auto number = numberAt({sequence, std::max<qsizetype>(0, sequenceRead)}, 0);
        const auto written = numberAt({counters, std::max<qsizetype>(0, countersRead)}, 6);
        if (!number || !written)
            return {};
        return {*number, *written, true};
    }

    // The stamp of a medium known to be the same as at known: only its writes are read.
    Stamp writesSince(const Stamp& known) const
    {
        char counters[256];
        const qsizetype countersRead = m_counters >= 0 ? readAgain(m_counters, counters, sizeof counters)
                                                       : readInto(m_base + "/stat", counters, sizeof counters);
        const auto written = numberAt({counters, std::max<qsizetype>(0, countersRead)}, 6);
        if (!written)
            return {};
        return {known.sequence, *written, true};
    }

private:
    static constexpr int kMostKeptOpen = 128; // devices, two descriptors each
    static std::atomic<int>& openCount()
    {
        static std::atomic<int> count{0};
        return count;
    }
    // The blank-separated decimal field at index (from 0), without splitting the whole line.
    static std::optional<quint64> numberAt(QByteArrayView line, int index)
    {
        qsizetype at = 0;
        for (int i = 0;; ++i) {
            while (at < line.size() && (line[at] == ' ' || line[at] == '\n'))
                ++at;
            qsizetype end = at;
            while (end < line.size() && line[end] != ' ' && line[end] != '\n')
                ++end;
            if (end == at)
                return std::nullopt;
            if (i == index) {
                bool ok = false;
                const quint64 value = line.sliced(at, end - at).toULongLong(&ok);
                return ok ? std::optional<quint64>(value) : std::nullopt;
            }
            at = end;
        }
    }
    static qsizetype readAgain(int fd, char* buffer, std::size_t size)
    {
        return ::pread(fd, buffer, size, 0);
    }
    static qsizetype readInto(const QByteArray& path, char* buffer, std::size_t size)
    {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return -1;
        const ssize_t count = ::read(fd, buffer, size);
        ::close(fd);
        return count;
    }

    QByteArray m_base;
    int m_sequence = -1;
    int m_counters = -1;
};

struct CachedDevice {
    StampAttributes::Stamp stamp;
    QString mountType;
    BlockDeviceInfo info;
    std::shared_ptr<StampAttributes> attributes;
    // The mount table's generation when the medium was last found the same.
    mutable std::atomic<quint64> mediumCheckedAt{0};
};

std::mutex& cacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Entries are shared and never changed once stored (but for the atomic note of when their
// medium was last checked), so a reader copies one pointer under the lock and reads the
// entry after.
QHash<quint64, std::shared_ptr<const CachedDevice>>& deviceCache()
{
    static QHash<quint64, std::shared_ptr<const CachedDevice>> cache;
    return cache;
}

// The size attribute of each loop device asked about, kept open: asking whether a loop is
// still attached happens for every loop-backed drive on every scan.
// Never destroyed, like the descriptors it keeps, so a late worker never finds it gone.
class LoopSizeAttributes {
public:
    // The device's size in sectors; nothing when it cannot be read.
    std::optional<qint64> sectors(dev_t device)
    {
        const QByteArray path = "/sys/dev/block/" + QByteArray::number(major(device)) + ':' +
                                QByteArray::number(minor(device)) + "/size";
        int fd = -1;
        {
            std::lock_guard lock(m_mutex);
            fd = m_open.value(static_cast<quint64>(device), -1);
            if (fd < 0 && m_open.size() < kMostKeptOpen) {
                fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
                if (fd >= 0)
                    m_open.insert(static_cast<quint64>(device), fd);
            }
        }
        // A kept descriptor stays open while the process runs, so no other thread closes it.
        char buffer[32];
        const ssize_t count = fd >= 0 ? ::pread(fd, buffer, sizeof buffer, 0) : -1;
        const QByteArray value = fd >= 0 ? (count > 0 ? QByteArray(buffer, count).trimmed() : QByteArray())
                                         : readAttribute(path.constData());
        if (value.isEmpty())
            return std::nullopt;
        return value.toLongLong();
    }

private:
    static constexpr qsizetype kMostKeptOpen = 256;
    std::mutex m_mutex;
    QHash<quint64, int> m_open;
};

constexpr unsigned kLoopMajor = 7;

LoopSizeAttributes& loopSizeAttributes()
{
    static auto* sizes = new LoopSizeAttributes;
    return *sizes;
}

// Kernel file systems whose label the mounted file system is asked for. FAT is left to the
// superblock, which also tells its version (FAT16 or FAT32), and the volumes this program
// manages (NTFS, exFAT) keep their UUID, which their settings are stored under.
bool asksMountForLabel(const QString& mountType)
{
    static const QStringList others{QStringLiteral("vfat"), QStringLiteral("msdos"), QStringLiteral("ntfs3"),
                                    QStringLiteral("ntfs"), QStringLiteral("exfat")};
    return !mountType.isEmpty() && !mountType.startsWith(QLatin1String("fuse")) && !others.contains(mountType);
}

// The label the file system of device mounted at mountPoint reports; nothing where it cannot
// tell (the call is unknown to it, the folder cannot be opened, or another mount covers it).
std::optional<std::optional<QString>> labelFromMount(const QString& mountPoint, dev_t device)
{
    const int fd = ::open(QFile::encodeName(mountPoint).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat opened {};
    char label[FSLABEL_MAX + 1] = {};
    const int result =
        ::fstat(fd, &opened) == 0 && opened.st_dev == device ? ::ioctl(fd, FS_IOC_GETFSLABEL, label) : -1;
    ::close(fd);
    if (result != 0)
        return std::nullopt;
    const QString text = QString::fromUtf8(label, static_cast<qsizetype>(::strnlen(label, FSLABEL_MAX)));
    // As the superblock probe gives it: no label at all rather than an empty one.
    return text.isEmpty() ? std::optional<QString>() : std::optional<QString>(text);
}

std::optional<BlockDeviceInfo> readBlockDevice(const QString& devicePath, dev_t device, const QString& mountType,
                                               int folder, const QString& mountPoint)
{
    const auto sysPath = sysfsDevicePath(device);
    if (!sysPath)
        return std::nullopt;

    BlockDeviceInfo info;
    info.kernelName = QFileInfo(*sysPath).fileName();
    QString disk = *sysPath;
    // The loop driver never marks its disks removable, so a disk image's is not read.
    const bool mayBeRemovable = major(device) != kLoopMajor;
    if (folder == AT_FDCWD) {
        disk = wholeDiskPath(*sysPath);
        info.isRemovable = mayBeRemovable &&
                           readAttribute(QFile::encodeName(disk + QStringLiteral("/removable")).constData()) == "1";
    } else {
        const bool isPartition = ::faccessat(folder, "partition", F_OK, 0) == 0;
        if (isPartition)
            disk = QFileInfo(*sysPath).path();
        info.isRemovable = mayBeRemovable && readAttribute(isPartition ? "../removable" : "removable", folder) == "1";
    }
    info.isEjectable = info.isRemovable || isEjectable(disk);

    if (!mountPoint.isEmpty() && asksMountForLabel(mountType)) {
        if (const auto label = labelFromMount(mountPoint, device)) {
            info.label = *label;
            info.type = mountType;
            info.fromSuperblock = false;
            return info;
        }
    }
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

std::optional<BlockDeviceInfo> blockDeviceInfo(const QString& devicePath, const QString& mountType, quint64 mountedDevice,
                                               const QString& mountPoint)
{
    // A kernel file system's mount holds its device open, so a loop under it cannot be
    // detached (the kernel defers that to the last close) and its number is the device's.
    // FUSE and some kernel file systems (btrfs) give an anonymous number (major 0) instead.
    const bool numberIsDevice = mountedDevice != 0 && major(static_cast<dev_t>(mountedDevice)) != 0 &&
                                !mountType.startsWith(QLatin1String("fuse"));
    dev_t device = 0;
    if (numberIsDevice) {
        device = static_cast<dev_t>(mountedDevice);
    } else {
        struct stat node {};
        if (::stat(devicePath.toLocal8Bit().constData(), &node) != 0 || !S_ISBLK(node.st_mode))
            return std::nullopt;
        device = node.st_rdev;
    }
    const auto attached = [&](BlockDeviceInfo info) {
        if (!numberIsDevice && major(device) == kLoopMajor)
            info.isAttached = loopSizeAttributes().sectors(device).value_or(0) > 0;
        return info;
    };

    const auto key = static_cast<quint64>(device);
    std::shared_ptr<const CachedDevice> cached;
    {
        std::lock_guard lock(cacheMutex());
        cached = deviceCache().value(key);
    }
    // A caller without a mount point wants what only the superblock has (the UUID).
    const quint64 generation = ownMountTableGeneration();
    if (cached && cached->mountType == mountType && (cached->info.fromSuperblock || !mountPoint.isEmpty())) {
        // A kernel file system's mount holds its medium: while no mount has changed since the
        // medium was last found the same, it still is, and only the writes need reading. A
        // removable disk may take another medium under the same mount, so it is asked anew.
        const bool mediumHeld = numberIsDevice && !cached->info.isRemovable &&
                                cached->mediumCheckedAt.load() == generation;
        const auto stamp = mediumHeld ? cached->attributes->writesSince(cached->stamp) : cached->attributes->stamp();
        if (stamp.valid && stamp == cached->stamp) {
            if (!mediumHeld)
                cached->mediumCheckedAt.store(generation);
            return attached(cached->info);
        }
    }

    // The stamp is taken before the device is read, so a write meanwhile makes the next
    // check read it again.
    const int openFolder = sysDevBlockFolder() >= 0
                               ? ::openat(sysDevBlockFolder(), deviceLinkName(device).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)
                               : ::open(("/sys/dev/block/" + deviceLinkName(device)).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int folder = openFolder >= 0 ? openFolder : AT_FDCWD;
    auto attributes = std::make_shared<StampAttributes>(device, folder);
    const auto stamp = attributes->stamp();
    auto info = readBlockDevice(devicePath, device, mountType, folder, numberIsDevice ? mountPoint : QString());
    if (openFolder >= 0)
        ::close(openFolder);
    if (info && stamp.valid) {
        std::lock_guard lock(cacheMutex());
        if (deviceCache().size() > 256)
            deviceCache().clear();
        auto entry = std::make_shared<CachedDevice>();
        entry->stamp = stamp;
        entry->mountType = mountType;
        entry->info = *info;
        entry->attributes = std::move(attributes);
        entry->mediumCheckedAt.store(generation);
        deviceCache().insert(key, std::move(entry));
    }
    if (!info)
        return std::nullopt;
    return attached(*info);
}

bool isBlockDevicePresent(const QString& devicePath)
{
    struct stat node {};
    if (::stat(devicePath.toLocal8Bit().constData(), &node) != 0)
        return false;
    if (!S_ISBLK(node.st_mode) || major(node.st_rdev) != kLoopMajor)
        return true;
    return loopSizeAttributes().sectors(node.st_rdev).value_or(0) > 0;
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
