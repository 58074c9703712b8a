#include "platform/BlockTopology.h"

#include "platform/MountTable.h"
#include "platform/linux/MountInfoReader.h"
#include "platform/linux/SwapAreas.h"
#include "platform/linux/SysfsBlockTopology.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>
#include <sys/sysmacros.h>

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
    explicit SysfsBlockTopologySource(QString fstabPath) : m_fstabPath(std::move(fstabPath)) {}

    BlockTopology topology() const override
    {
        BlockTopology result;
        result.devices = listDevices();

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

private:
    static QList<BlockDeviceNode> listDevices()
    {
        QList<BlockDeviceNode> devices;
        const QDir classFolder(QStringLiteral("/sys/class/block"));
        for (const QString& name : classFolder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
            const QString folder = QFileInfo(classFolder.filePath(name)).canonicalFilePath();
            if (folder.isEmpty())
                continue;
            BlockDeviceNode node{.kernelName = name, .wholeDisk = name};
            if (QFileInfo::exists(folder + QStringLiteral("/partition")))
                node.wholeDisk = QFileInfo(QFileInfo(folder).path()).fileName();
            node.slaves = QDir(folder + QStringLiteral("/slaves"))
                              .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
            devices.append(node);
        }
        return devices;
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
};

} // namespace

std::shared_ptr<BlockTopologySource> makeSysfsBlockTopologySource(const QString& fstabPath)
{
    return std::make_shared<SysfsBlockTopologySource>(fstabPath);
}

template <>
std::shared_ptr<BlockTopologySource> makeSystemImplementation<BlockTopologySource>()
{
    return makeSysfsBlockTopologySource();
}

} // namespace platform
