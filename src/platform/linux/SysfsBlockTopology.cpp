#include "platform/BlockTopology.h"

#include "platform/MountTable.h"
#include "platform/linux/MountInfoReader.h"
#include "platform/linux/SwapAreas.h"
#include "platform/linux/SysfsBlockTopology.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace platform {

namespace {

// File systems that have no local block device of their own: nothing on a disk to protect.
const QSet<QString>& devicelessTypes()
{
    static const QSet<QString> types{
        QStringLiteral("tmpfs"),     QStringLiteral("ramfs"),   QStringLiteral("rootfs"), QStringLiteral("nfs"),
        QStringLiteral("nfs4"),      QStringLiteral("cifs"),    QStringLiteral("smb3"),   QStringLiteral("smbfs"),
        QStringLiteral("afs"),       QStringLiteral("9p"),      QStringLiteral("virtiofs"), QStringLiteral("ceph"),
        QStringLiteral("glusterfs"), QStringLiteral("davfs"),   QStringLiteral("fuse.sshfs"),
    };
    return types;
}

std::optional<QString> kernelNameOfDeviceNumber(dev_t device)
{
    if (major(device) == 0)
        return std::nullopt; // an anonymous device: no block device behind it
    const QString folder =
        QFileInfo(QStringLiteral("/sys/dev/block/%1:%2").arg(major(device)).arg(minor(device))).canonicalFilePath();
    if (folder.isEmpty())
        return std::nullopt;
    return QFileInfo(folder).fileName();
}

std::optional<QString> kernelNameOfNode(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISBLK(info.st_mode))
        return std::nullopt;
    return kernelNameOfDeviceNumber(info.st_rdev);
}

// The device a mount reads from: its source node, else the device number its files carry.
std::optional<QString> deviceOfMount(const MountEntry& entry)
{
    if (entry.source.startsWith(QLatin1Char('/')))
        if (auto name = kernelNameOfNode(entry.source))
            return name;
    return kernelNameOfDeviceNumber(static_cast<dev_t>(entry.deviceNumber));
}

class SysfsBlockTopologySource final : public BlockTopologySource {
public:
    SysfsBlockTopologySource(QString fstabPath, const QString& classFolder)
        : m_fstabPath(std::move(fstabPath))
        , m_classFolder(::open(QFile::encodeName(classFolder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~SysfsBlockTopologySource() override
    {
        if (m_classFolder >= 0)
            ::close(m_classFolder);
    }
    SysfsBlockTopologySource(const SysfsBlockTopologySource&) = delete;
    SysfsBlockTopologySource& operator=(const SysfsBlockTopologySource&) = delete;

    BlockTopology topology() const override
    {
        BlockTopology result = systemPart();
        result.devices = listDevices();
        return result;
    }

    BlockTopology topologyFor(const QStringList& kernelNames) const override
    {
        BlockTopology result = systemPart();
        result.devices = devicesBeneath(result.systemDevices + kernelNames, [this](const QString& name) { return readNode(name); });
        return result;
    }

private:
    // The system devices, traced from the mount table, the file-system table and the swap areas.
    BlockTopology systemPart() const
    {
        BlockTopology result;
        const auto table = MountTable::shared();
        const QList<MountEntry> entries = table->entries();
        if (entries.isEmpty())
            result.isComplete = false;
        for (const QString& mountPoint : systemMountPoints()) {
            const auto entry = topmostAt(entries, mountPoint);
            if (!entry)
                continue; // part of the file system above it
            if (entry->fileSystemType == QLatin1String("autofs"))
                traceAutomount(mountPoint, result); // nothing mounted there yet
            else
                traceMount(*entry, result);
        }
        traceSwaps(*table, result);
        return result;
    }

    QList<BlockDeviceNode> listDevices() const
    {
        QList<BlockDeviceNode> devices;
        if (m_classFolder < 0)
            return devices;
        auto names = namesIn(m_classFolder, ".");
        if (!names)
            return devices;
        std::sort(names->begin(), names->end());
        for (const QByteArray& name : *names)
            if (auto node = readNode(QFile::decodeName(name)))
                devices.append(std::move(*node));
        return devices;
    }

    // One device, from its entry in the class folder, a link to the device's folder. Every
    // step is asked through the kept-open class folder with one call (no path resolved part
    // by part). Nothing for a name that is no device there (gone meanwhile, or not a plain
    // name).
    std::optional<BlockDeviceNode> readNode(const QString& kernelName) const
    {
        const QByteArray name = QFile::encodeName(kernelName);
        if (m_classFolder < 0 || name.isEmpty() || name.contains('/') || name == "." || name == "..")
            return std::nullopt;
        BlockDeviceNode node{.kernelName = kernelName, .wholeDisk = kernelName};
        if (::faccessat(m_classFolder, (name + "/partition").constData(), F_OK, 0) == 0) {
            // A partition's folder lies in its disk's: the link's last folder but one.
            char target[PATH_MAX];
            const ssize_t length = ::readlinkat(m_classFolder, name.constData(), target, sizeof target - 1);
            if (length <= 0)
                return std::nullopt; // gone meanwhile
            const QList<QByteArray> parts = QByteArray(target, length).split('/');
            if (parts.size() < 2)
                return std::nullopt;
            node.wholeDisk = QFile::decodeName(parts[parts.size() - 2]);
        } else if (const auto slaves = namesIn(m_classFolder, name + "/slaves"); slaves) {
            for (const QByteArray& slave : *slaves)
                node.slaves.append(QFile::decodeName(slave));
        } else if (::faccessat(m_classFolder, name.constData(), F_OK, 0) != 0) {
            return std::nullopt; // a link whose device has gone
        }
        return node;
    }

    // The names in a folder below folder, "." and ".." left out; nothing when it cannot be read.
    static std::optional<QList<QByteArray>> namesIn(int folder, const QByteArray& path)
    {
        const int fd = ::openat(folder, path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return std::nullopt;
        DIR* listing = ::fdopendir(fd);
        if (!listing) {
            ::close(fd);
            return std::nullopt;
        }
        QList<QByteArray> names;
        while (const dirent* entry = ::readdir(listing)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.append(QByteArray(entry->d_name));
        }
        ::closedir(listing);
        return names;
    }

    static std::optional<MountEntry> topmostAt(const QList<MountEntry>& entries, const QString& mountPoint)
    {
        for (auto it = entries.crbegin(); it != entries.crend(); ++it)
            if (it->mountPoint == mountPoint)
                return *it;
        return std::nullopt;
    }

    static void traceMount(const MountEntry& entry, BlockTopology& result)
    {
        if (const auto device = deviceOfMount(entry)) {
            if (!result.systemDevices.contains(*device))
                result.systemDevices.append(*device);
        } else if (!devicelessTypes().contains(entry.fileSystemType)) {
            result.isComplete = false;
        }
    }

    // An automount point that has not been triggered yet: the device it will mount is the one
    // the file-system table configures for it.
    void traceAutomount(const QString& mountPoint, BlockTopology& result) const
    {
        const auto configured = configuredMountAt(mountPoint, m_fstabPath);
        if (!configured) {
            result.isComplete = false;
            return;
        }
        if (const auto device = kernelNameOfNode(configured->source)) {
            if (!result.systemDevices.contains(*device))
                result.systemDevices.append(*device);
        } else if (!devicelessTypes().contains(configured->fileSystemType)) {
            result.isComplete = false;
        }
    }

    static void traceSwaps(const MountTable& table, BlockTopology& result)
    {
        const auto areas = activeSwapAreas();
        if (!areas) {
            result.isComplete = false;
            return;
        }
        for (const QString& path : *areas) {
            std::optional<QString> device = kernelNameOfNode(path);
            if (!device) {
                // A swap file: the disk under the file system that holds it.
                struct stat info {};
                if (::stat(QFile::encodeName(path).constData(), &info) == 0)
                    device = kernelNameOfDeviceNumber(info.st_dev);
                if (!device)
                    if (const auto entry = table.entryContaining(path))
                        device = deviceOfMount(*entry);
            }
            if (!device) {
                result.isComplete = false;
                continue;
            }
            if (!result.systemDevices.contains(*device))
                result.systemDevices.append(*device);
        }
    }

    QString m_fstabPath;
    int m_classFolder = -1; // /sys/class/block, kept open
};

} // namespace

std::shared_ptr<BlockTopologySource> makeSysfsBlockTopologySource(const QString& fstabPath, const QString& classFolder)
{
    return std::make_shared<SysfsBlockTopologySource>(fstabPath, classFolder);
}

template <>
std::shared_ptr<BlockTopologySource> makeSystemImplementation<BlockTopologySource>()
{
    return makeSysfsBlockTopologySource();
}

} // namespace platform
