#include "platform/linux/VisibleMounts.h"

#include "platform/VolumePaths.h"
#include "platform/linux/MountInfoReader.h"

#include <QHash>
#include <QSet>

#include <mutex>

namespace platform {

namespace {

// The kernel's and the init system's own folders: nothing mounted there is a user's drive.
bool isSystemFolder(const QString& path)
{
    for (const char* folder : {"/proc", "/sys", "/dev", "/snap", "/var/lib/docker", "/var/snap"})
        if (isPathAtOrBelow(path, QLatin1String(folder)))
            return true;
    return isPathAtOrBelow(path, QStringLiteral("/run")) && !isPathAtOrBelow(path, QStringLiteral("/run/media"));
}

// What was worked out from the list last asked about, given again for the same list. "The
// same" is one that shares the kept copy's data: the copy keeps that data alive, so a list
// made since never shares it, and a changed list no longer does. Kept for the process's life
// (probe workers may still ask while it ends).
template <typename Item, typename Result>
class LastResult {
public:
    template <typename Compute>
    Result of(const QList<Item>& input, Compute compute)
    {
        std::lock_guard lock(m_mutex);
        if (input.isEmpty() || !input.isSharedWith(m_input)) {
            m_result = compute(input);
            m_input = input;
        }
        return m_result;
    }

private:
    std::mutex m_mutex;
    QList<Item> m_input;
    Result m_result;
};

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

MountTableLine mountTableLineOf(const MountEntry& entry)
{
    return MountTableLine{.id = entry.id,
                          .target = entry.mountPoint,
                          .source = entry.source,
                          .typeName = entry.fileSystemType,
                          .root = entry.root,
                          .isReadOnly = entry.readOnly,
                          .isPseudo = entry.isPseudo,
                          .isNetwork = entry.isNetwork || isNetworkFileSystemType(entry.fileSystemType),
                          .deviceNumber = entry.deviceNumber};
}

std::optional<QList<MountTableLine>> readMountTable()
{
    const auto entries = readMountInfo();
    if (!entries)
        return std::nullopt;
    // The reader hands out the same parsed table until the kernel changes it; its lines are
    // then the same too, and every scan reads the table.
    static auto* last = new LastResult<MountEntry, QList<MountTableLine>>; // never destroyed
    return last->of(*entries, [](const QList<MountEntry>& from) {
        QList<MountTableLine> lines;
        lines.reserve(from.size());
        for (const auto& entry : from)
            lines.append(mountTableLineOf(entry));
        return lines;
    });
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
    if (isDeviceNodePath(line.source))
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
                       .isReadOnly = line.isReadOnly,
                       .deviceNumber = line.deviceNumber};
}

namespace {

QList<VolumeMount> visibleVolumesIn(const QList<MountTableLine>& table)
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

} // namespace

QList<VolumeMount> visibleVolumes(const QList<MountTableLine>& table)
{
    // The same table as last time (readMountTable() shares it while the kernel's is unchanged)
    // has the same volumes.
    static auto* last = new LastResult<MountTableLine, QList<VolumeMount>>; // never destroyed
    return last->of(table, visibleVolumesIn);
}

} // namespace platform
