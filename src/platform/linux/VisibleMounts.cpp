#include "platform/linux/VisibleMounts.h"

#include "platform/VolumePaths.h"

#include <QHash>
#include <QSet>

#include <libmount/libmount.h>

namespace platform {

namespace {

QString text(const char* value)
{
    return value ? QString::fromUtf8(value) : QString();
}

bool isUnder(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// The kernel's and the init system's own folders: nothing mounted there is a user's drive.
bool isSystemFolder(const QString& path)
{
    for (const char* folder : {"/proc", "/sys", "/dev", "/snap", "/var/lib/docker", "/var/snap"})
        if (isUnder(path, QLatin1String(folder)))
            return true;
    return isUnder(path, QStringLiteral("/run")) && !isUnder(path, QStringLiteral("/run/media"));
}

} // namespace

bool isNetworkFileSystemType(const QString& typeName)
{
    static const QSet<QString> network{
        QStringLiteral("cifs"),  QStringLiteral("smb3"),  QStringLiteral("smbfs"),     QStringLiteral("nfs"),
        QStringLiteral("nfs4"),  QStringLiteral("afpfs"), QStringLiteral("davfs"),     QStringLiteral("webdav"),
        QStringLiteral("fuse.sshfs"), QStringLiteral("fuse.davfs2"), QStringLiteral("afs"), QStringLiteral("ncpfs"),
        QStringLiteral("9p"),    QStringLiteral("ceph"),  QStringLiteral("glusterfs"), QStringLiteral("fuse.rclone")};
    return network.contains(typeName.toLower());
}

std::optional<QList<MountTableLine>> readMountTable()
{
    libmnt_table* table = mnt_new_table_from_file("/proc/self/mountinfo");
    if (!table)
        return std::nullopt;
    QList<MountTableLine> lines;
    libmnt_iter* iterator = mnt_new_iter(MNT_ITER_FORWARD);
    libmnt_fs* fs = nullptr;
    while (mnt_table_next_fs(table, iterator, &fs) == 0) {
        MountTableLine line;
        line.id = mnt_fs_get_id(fs);
        line.target = text(mnt_fs_get_target(fs));
        line.source = text(mnt_fs_get_source(fs));
        line.typeName = text(mnt_fs_get_fstype(fs));
        line.root = text(mnt_fs_get_root(fs));
        line.isReadOnly = mnt_optstr_get_option(mnt_fs_get_vfs_options(fs), "ro", nullptr, nullptr) == 0;
        line.isPseudo = mnt_fs_is_pseudofs(fs) != 0;
        line.isNetwork = mnt_fs_is_netfs(fs) != 0 || isNetworkFileSystemType(line.typeName);
        lines.append(line);
    }
    mnt_free_iter(iterator);
    mnt_unref_table(table);
    return lines;
}

bool isVisibleVolume(const MountTableLine& line)
{
    if (line.target == QLatin1String("/"))
        return true;
    if (line.isNetwork)
        return !isSystemFolder(line.target);
    // libmount counts plain "fuse" as a pseudo file system, but a FUSE driver that names a
    // device (fusefat) holds a real drive.
    const bool fuseOnDevice = line.typeName == QLatin1String("fuse") && line.source.startsWith(QLatin1String("/dev/"));
    if ((line.isPseudo && !fuseOnDevice) || isSystemFolder(line.target))
        return false;
    if (line.root != QLatin1String("/"))
        return false; // a bind mount of a folder or file of another volume
    if (line.typeName == QLatin1String("squashfs") || line.typeName == QLatin1String("erofs"))
        return false; // read-only system images (snaps, live media)
    if (line.source.startsWith(QLatin1String("/dev/")))
        return true;
    // FUSE drivers that do not name their device (fusefat) count where drives are mounted.
    return line.typeName.startsWith(QLatin1String("fuse")) &&
           (isInVolumesFolder(line.target) || line.target.startsWith(temporaryMountRootPrefix()));
}

VolumeMount volumeMountOf(const MountTableLine& line)
{
    return VolumeMount{.path = line.target,
                       .source = line.source,
                       .typeName = line.typeName,
                       .isLocal = !line.isNetwork,
                       .isReadOnly = line.isReadOnly};
}

QList<VolumeMount> visibleVolumes(const QList<MountTableLine>& table)
{
    QList<VolumeMount> volumes;
    QHash<QString, qsizetype> indexByPath;
    for (const auto& line : table) {
        if (!isVisibleVolume(line)) {
            // A hidden mount on top of a visible one covers it.
            if (auto it = indexByPath.find(line.target); it != indexByPath.end()) {
                volumes.removeAt(*it);
                indexByPath.clear();
                for (qsizetype i = 0; i < volumes.size(); ++i)
                    indexByPath.insert(volumes[i].path, i);
            }
            continue;
        }
        if (auto it = indexByPath.find(line.target); it != indexByPath.end())
            volumes[*it] = volumeMountOf(line);
        else {
            indexByPath.insert(line.target, volumes.size());
            volumes.append(volumeMountOf(line));
        }
    }
    return volumes;
}

} // namespace platform
