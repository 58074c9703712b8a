/*
 * Lists mounted volumes and the folders inside a folder, and gathers size, format and device
 * details for a mount. The queries that need the mount table read it afresh, and volumeListing
 * reads it once for both of its halves so that they describe the same moment. lineHolding ties a
 * path to its mount, for child folders as well as for the UUID. resourceValues starts from the
 * mount record it is given and refines it with statvfs and the block device's data.
 */
#include "platform/MountedVolumeList.h"

#include "platform/linux/BlockDeviceInfo.h"
#include "platform/VolumePaths.h"
#include "platform/linux/VisibleMounts.h"

#include <QDir>

#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

// The mount that holds path: the longest mount point over it, the latest among equals.
std::optional<MountTableLine> lineHolding(const QList<MountTableLine>& table, const QString& path)
{
    // With mounts at "/" and "/media/ann", the path "/media/ann/usb" goes to the second, whose
    // target is longer. The >= lets a later line with the same target win, because a later mount
    // on a folder covers the earlier one.
    std::optional<MountTableLine> best;
    for (const auto& line : table)
        if (isPathAtOrBelow(path, line.target) && (!best || line.target.size() >= best->target.size()))
            best = line;
    return best;
}

class LinuxMountedVolumeList final : public MountedVolumeList {
public:
    std::optional<QList<VolumeMount>> mountedVolumes() const override
    {
        const auto table = readMountTable();
        // Nothing means that the table could not be read; an empty list means that it held no
        // visible volumes.
        if (!table)
            return std::nullopt;
        return visibleVolumes(*table);
    }

    QList<QString> allMountPoints() const override
    {
        QList<QString> points;
        // Takes every line of the table, without the selection visibleVolumes makes. An unreadable
        // table gives an empty list.
        for (const auto& line : readMountTable().value_or(QList<MountTableLine>{}))
            points.append(line.target);
        return points;
    }

    std::optional<QList<VolumeMount>> childFolders(const QString& folder) const override
    {
        if (!QDir(folder).exists())
            return std::nullopt; // without reading the table
        // Without a table the folders are still listed, only without mount details; volumeListing
        // gives up in that case.
        return childFoldersIn(folder, readMountTable().value_or(QList<MountTableLine>{}));
    }

    std::optional<VolumeListing> volumeListing(const QString& childrenOf) const override
    {
        const auto table = readMountTable();
        if (!table)
            return std::nullopt;
        // A missing folder leaves only the children without a value; the volumes are still
        // delivered.
        return VolumeListing{.volumes = visibleVolumes(*table), .children = childFoldersIn(childrenOf, *table)};
    }

    // The folders inside folder, each with the mount of the table that holds it.
    static std::optional<QList<VolumeMount>> childFoldersIn(const QString& folder, const QList<MountTableLine>& table)
    {
        const QDir dir(folder);
        if (!dir.exists())
            return std::nullopt;
        const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        QList<VolumeMount> children;
        for (const QString& name : names) {
            const QString path = QDir::cleanPath(dir.filePath(name));
            VolumeMount child{.path = path};
            // A plain folder gets the details of the mount it lies in, so a child need not be a
            // mount point itself.
            if (const auto line = lineHolding(table, path)) {
                child.source = line->source;
                child.typeName = line->typeName;
                child.isLocal = !line->isNetwork;
                child.isReadOnly = line->isReadOnly;
            }
            children.append(child);
        }
        return children;
    }

    std::optional<VolumeResourceValues> resourceValues(const VolumeMount& mount) const override
    {
        VolumeResourceValues values;
        values.isLocal = mount.isLocal;
        values.isReadOnly = mount.isReadOnly;

        struct statvfs info {};
        // If this fails, the capacities stay unset and the read-only flag keeps the value from the
        // mount record. On success the flag statvfs reports replaces it.
        if (statvfs(mount.path.toLocal8Bit().constData(), &info) == 0) {
            const auto block = static_cast<qint64>(info.f_frsize ? info.f_frsize : info.f_bsize);
            values.totalCapacity = static_cast<qint64>(info.f_blocks) * block;
            // f_bavail leaves out the blocks reserved for root, so this can be less than the total
            // minus the used space.
            values.availableCapacity = static_cast<qint64>(info.f_bavail) * block;
            values.isReadOnly = (info.f_flag & ST_RDONLY) != 0;
        }

        std::optional<BlockDeviceInfo> device;
        if (isDeviceNodePath(mount.source)) {
            device = blockDeviceInfo(mount.source, mount.typeName, mount.deviceNumber, mount.path);
            // Set only when the source is a device node, so for other mounts the question stays
            // open. A node without device data counts as not present.
            values.isDevicePresent = device && device->isAttached;
        }
        // Device data decides first, then whether the mount is remote. A local mount whose device
        // node yielded no data ends in the last branch as well.
        if (device) {
            values.name = device->label;
            values.isRemovable = device->isRemovable;
            values.isEjectable = device->isEjectable;
            values.isInternal = !device->isEjectable;
            if (device->type)
                values.formatDescription = formatDescriptionForType(*device->type, device->version);
        } else if (!mount.isLocal) {
            values.isRemovable = false;
            values.isEjectable = false;
            values.isInternal = false;
            values.formatDescription = formatDescriptionForType(mount.typeName);
        } else {
            // A local file system with no device of its own (the root of a container, a
            // FUSE driver that does not name its device): nothing is known of its bus.
            values.isRemovable = false;
            values.isEjectable = false;
        }
        return values;
    }

    bool isWritableByUser(const QString& path) const override
    {
        // access checks with the real user and group rather than the effective ones, and also
        // refuses on a read-only file system.
        return ::access(path.toLocal8Bit().constData(), W_OK) == 0;
    }

    std::optional<QString> volumeUUID(const QString& path) const override
    {
        const auto table = readMountTable();
        if (!table)
            return std::nullopt;
        // Cleaning drops a trailing slash, so "/media/ann/usb/" is compared in the same form as
        // the mount targets.
        const auto line = lineHolding(*table, QDir::cleanPath(path));
        if (!line || !isDeviceNodePath(line->source))
            return std::nullopt;
        const auto device = blockDeviceInfo(line->source, line->typeName);
        if (!device)
            return std::nullopt;
        return device->uuid;
    }

    bool isDevicePresent(const QString& kernelName) const override
    {
        // An empty name would ask about /dev/ itself, and ".." could lead out of that folder.
        if (kernelName.isEmpty() || kernelName.contains(QLatin1String("..")))
            return false;
        return isBlockDevicePresent(QStringLiteral("/dev/") + kernelName);
    }
};

} // namespace

template <>
std::shared_ptr<MountedVolumeList> makeSystemImplementation<MountedVolumeList>()
{
    return std::make_shared<LinuxMountedVolumeList>();
}

} // namespace platform
