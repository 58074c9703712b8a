#pragma once

#include "core/model/DiskVolume.h"
#include "platform/MountedVolumeList.h"

#include <QString>

#include <optional>

// The scan's rules for one mounted volume, as pure functions so the scan itself only
// gathers values and applies their answers.
namespace volume_scan {

// The FUSE marks of an engine mount's source, or a path the monitor recorded as an NTFS mount.
bool isFuseMount(const QString& mountSource, bool hasRecordedDevice);
// The network file systems named by type (compared lower-cased).
bool isNetworkTypeName(const QString& typeName);

struct VolumeKind {
    bool isFuse = false;
    bool isNetworkShare = false;
    bool isInternal = false;
    bool isExternal = false;
};
VolumeKind classify(const QString& path, const platform::VolumeMount& mount,
                    const platform::VolumeResourceValues& values, bool hasRecordedDevice);

// Which writability test decides the mount state of a volume of that kind.
enum class WritabilityTest { none, userWritable, trulyWritable };
WritabilityTest writabilityTestFor(const QString& path, const VolumeKind& kind,
                                   const platform::VolumeResourceValues& values);

// The kernel device name in a mount source ("/dev/sdb1" gives "sdb1"), if it names one.
std::optional<QString> deviceNameInSource(const QString& mountSource);
// The name a drive is listed under when no device is known.
QString fallbackDeviceName(const QString& path);

FileSystemFormat fileSystemOf(const VolumeKind& kind, const QString& typeName,
                              const platform::VolumeResourceValues& values);

// The name shown: the label, else the mount path's last component.
QString displayName(const QString& path, const platform::VolumeResourceValues& values);
// The application's own disk image mounted in the volumes folder.
bool isOwnImage(const QString& path, const QString& name);

// Everything the record needs beyond the values.
struct RecordInput {
    QString path;
    QString name;
    QString mountSource;
    QString bsdName;
    VolumeKind kind;
    FileSystemFormat fileSystem = FileSystemFormat::other;
    platform::VolumeResourceValues values;
    bool writable = false; // the answer of the kind's writability test
    const DiskVolume* previous = nullptr; // the previous scan's record at this mount point
};
DiskVolume buildRecord(const RecordInput& input);

inline constexpr qint64 lowestTotalCapacity = 1000000000;

} // namespace volume_scan
