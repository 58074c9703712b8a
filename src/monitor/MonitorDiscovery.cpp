#include "monitor/DiskMonitorService.h"

#include "monitor/MonitorLog.h"
#include "monitor/VolumeProbe.h"
#include "monitor/VolumeScanRules.h"
#include "platform/MountedVolumeList.h"
#include "platform/VolumePaths.h"
#include "services/ntfs/NTFSDriverService.h"

#include <QHash>
#include <QSet>

namespace {

// One volume the scan looks at: a mount of the system's list, or a child of the temporary
// engine root, which counts only when it can really be written.
struct ScanCandidate {
    platform::VolumeMount mount;
    bool mustBeTrulyWritable = false;
};

// What the worker learned about one volume.
struct ProbeAnswer {
    bool excluded = false; // a temporary-root child that cannot be written
    std::optional<platform::VolumeResourceValues> values;
    bool writable = false; // the answer of the writability test the volume's kind calls for
    // Whether the drive's own device is still there; asked here, off the calling thread, for
    // drives with a real device only.
    struct DevicePresence {
        QString device;
        bool present = true;
    };
    std::optional<DevicePresence> devicePresence;
};

// The engine's writability rule for a mount point the mount table lists, applied to the
// statfs the scan has just made: an engine mount over its loopback server is writable,
// anything else when its own read-only flag is clear (and statfs answered). Asking the
// engine for each one would read the whole mount table again per volume.
bool isListedMountWritable(const platform::VolumeMount& mount, const platform::VolumeResourceValues& values)
{
    if (mount.source.startsWith(QLatin1String("127.0.0.1:/")) || mount.source.contains(QLatin1String("fuse-t")))
        return true;
    return values.totalCapacity.has_value() && values.isReadOnly == false;
}

bool isDrive(const volume_scan::VolumeKind& kind)
{
    return kind.isFuse || (kind.isExternal && !kind.isNetworkShare);
}

ProbeAnswer probeVolume(const platform::MountedVolumeList& list, const ScanCandidate& candidate,
                        const std::optional<QString>& recordedDevice)
{
    const bool hasRecordedDevice = recordedDevice.has_value();
    const QString& path = candidate.mount.path;

    ProbeAnswer answer;
    // A folder of the temporary root need not be a mount point: the engine's own test
    // finds the mount that holds it.
    if (candidate.mustBeTrulyWritable && !NTFSDriverService::shared().isMountPointTrulyWritable(path)) {
        answer.excluded = true;
        return answer;
    }
    answer.values = list.resourceValues(candidate.mount);
    if (!answer.values)
        return answer;
    const auto kind = volume_scan::classify(path, candidate.mount, *answer.values, hasRecordedDevice);
    switch (volume_scan::writabilityTestFor(path, kind, *answer.values)) {
    case volume_scan::WritabilityTest::none:
        break;
    case volume_scan::WritabilityTest::userWritable:
        answer.writable = list.isWritableByUser(path);
        break;
    case volume_scan::WritabilityTest::trulyWritable:
        answer.writable = candidate.mustBeTrulyWritable || isListedMountWritable(candidate.mount, *answer.values);
        break;
    }
    if (isDrive(kind) && !kind.isNetworkShare) {
        // The values already tell of the device the mount itself names.
        if (const auto named = volume_scan::deviceNameInSource(candidate.mount.source); named && !named->isEmpty())
            answer.devicePresence = ProbeAnswer::DevicePresence{
                *named, answer.values->isDevicePresent ? *answer.values->isDevicePresent : list.isDevicePresent(*named)};
        else if (recordedDevice && !recordedDevice->isEmpty())
            answer.devicePresence = ProbeAnswer::DevicePresence{*recordedDevice, list.isDevicePresent(*recordedDevice)};
    }
    return answer;
}

// A volume whose calls did not answer in time is listed from what the mount table says,
// so a hung share stays visible (and can be ejected) without its capacities.
ProbeAnswer unansweredProbe(const ScanCandidate& candidate)
{
    ProbeAnswer answer;
    answer.excluded = candidate.mustBeTrulyWritable;
    answer.values = platform::VolumeResourceValues{.isLocal = candidate.mount.isLocal,
                                                   .isReadOnly = candidate.mount.isReadOnly};
    return answer;
}

} // namespace

// A scan whose volumes are being asked on the probe's workers.
struct DiskMonitorService::PendingScan {
    std::shared_ptr<platform::MountedVolumeList> list;
    QList<ScanCandidate> candidates;
    QSet<QString> paths;
    // Nothing when the mount table could not be read.
    std::optional<VolumeProbe::Pending<ProbeAnswer>> answers;
};

void DiskMonitorService::refreshPhysicalVolumes()
{
    finishFirstScan();
    beginScan();
    finishScan();
}

void DiskMonitorService::finishFirstScan()
{
    if (m_pendingScan)
        finishScan();
}

void DiskMonitorService::beginScan()
{
    qCDebug(lcScan) << "scan starts";
    auto scan = std::make_shared<PendingScan>();
    scan->list = platform::MountedVolumeList::shared();
    // One reading of the mount table gives both the volumes and the temporary root's children.
    const auto listing = scan->list->volumeListing(platform::temporaryMountRoot());
    if (listing) {
        for (const auto& mount : listing->volumes) {
            scan->candidates.append({.mount = mount});
            scan->paths.insert(mount.path);
        }
        if (const auto& children = listing->children) {
            for (const auto& child : *children) {
                if (scan->paths.contains(child.path))
                    continue;
                scan->candidates.append({.mount = child, .mustBeTrulyWritable = true});
                scan->paths.insert(child.path);
            }
        }
        QStringList keys;
        for (const auto& candidate : scan->candidates)
            keys.append(candidate.mount.path);
        scan->answers = m_probe->start<ProbeAnswer>(
            keys, [list = scan->list, candidates = scan->candidates,
                   recorded = m_catalogue->customNTFSBSDByMountPath()](qsizetype i) {
                const auto& candidate = candidates[i];
                const auto it = recorded.constFind(candidate.mount.path);
                return probeVolume(*list, candidate, it == recorded.constEnd() ? std::nullopt : std::optional<QString>(*it));
            });
    }
    m_pendingScan = std::move(scan);
}

void DiskMonitorService::finishScan()
{
    const std::shared_ptr<PendingScan> scan = std::move(m_pendingScan);
    if (!scan->answers) {
        qCDebug(lcScan) << "scan ends: the mount table cannot be read";
        rebuildVolumesList();
        return;
    }
    const auto& list = scan->list;
    const auto& candidates = scan->candidates;
    const auto& paths = scan->paths;
    const auto answers = scan->answers->take();
    // The records as they are now: a device presence the jobs answered for another record is
    // asked again below.
    const auto& devices = m_catalogue->customNTFSBSDByMountPath();

    const QList<DiskVolume> previous = m_catalogue->physicalVolumes();
    QHash<QString, const DiskVolume*> previousByPath; // the first record at each mount point
    previousByPath.reserve(previous.size());
    for (const auto& volume : previous)
        if (volume.mountPoint && !previousByPath.contains(*volume.mountPoint))
            previousByPath.insert(*volume.mountPoint, &volume);
    QList<DiskVolume> scanned;
    scanned.reserve(candidates.size());
    int unanswered = 0;
    QHash<QString, QString> externalDevices;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const auto& candidate = candidates[i];
        const auto& answered = answers[static_cast<size_t>(i)];
        unanswered += answered ? 0 : 1;
        std::optional<ProbeAnswer> fallback;
        if (!answered)
            fallback = unansweredProbe(candidate);
        const ProbeAnswer& answer = answered ? *answered : *fallback;
        if (answer.excluded || !answer.values)
            continue;
        const auto& values = *answer.values;
        const QString& path = candidate.mount.path;
        const QString name = volume_scan::displayName(path, values);
        if (volume_scan::isOwnImage(path, name))
            continue;

        // A recorded device name that no longer matches the device mounted at the path is
        // left from an earlier mount there; the mount's own device replaces it.
        const auto sourceDevice = volume_scan::deviceNameInSource(candidate.mount.source);
        const auto recorded = devices.constFind(path);
        const bool hasRecordedDevice = recorded != devices.cend();
        if (sourceDevice && hasRecordedDevice && *recorded != *sourceDevice)
            m_catalogue->recordNTFSDevice(path, *sourceDevice);

        const auto kind = volume_scan::classify(path, candidate.mount, values, hasRecordedDevice);
        const FileSystemFormat fileSystem = volume_scan::fileSystemOf(kind, candidate.mount.typeName, values);

        // The device name, and whether it names a real device of this mount (not the
        // placeholder a volume without one is listed under).
        QString bsdName;
        bool isRealDevice = false;
        if (!kind.isNetworkShare) {
            if (hasRecordedDevice) {
                bsdName = devices.value(path);
                isRealDevice = true;
            } else if (sourceDevice) {
                bsdName = *sourceDevice;
                isRealDevice = true;
            } else {
                bsdName = volume_scan::fallbackDeviceName(path);
            }
        }

        // A drive whose own device is gone (pulled, detached) is stale, whatever its file
        // system: its mount only fails every read. Only a real device name of this mount
        // decides it, so a live mount of another device or program is never touched, and
        // only external drives are looked at: a system mount never goes this way.
        const bool drive = isDrive(kind);
        const auto isPresent = [&] {
            const auto& known = answer.devicePresence;
            return known && known->device == bsdName ? known->present : list->isDevicePresent(bsdName);
        };
        if (drive && isRealDevice && !bsdName.isEmpty() && !isPresent()) {
            m_catalogue->forgetNTFSDevice(path);
            cleanupStaleFuseMount(path, name);
            continue;
        }
        if (fileSystem == FileSystemFormat::ntfs && isRealDevice && !bsdName.isEmpty() && kind.isExternal)
            m_catalogue->recordNTFSDevice(path, bsdName);
        if (drive && isRealDevice && !bsdName.isEmpty())
            externalDevices.insert(path, bsdName);

        scanned.append(volume_scan::buildRecord({.path = path,
                                                 .name = name,
                                                 .mountSource = candidate.mount.source,
                                                 .bsdName = bsdName,
                                                 .kind = kind,
                                                 .fileSystem = fileSystem,
                                                 .values = values,
                                                 .writable = answer.writable,
                                                 .previous = previousByPath.value(path, nullptr)}));
    }

    // Entries of paths that are no longer mounted are retired, so a drive pulled without an
    // eject does not keep the watchdog rescanning, and a later mount at the same path is not
    // looked up under the old device.
    m_catalogue->keepNTFSDevicesMountedAt(paths);

    m_deviceByExternalMountPath = std::move(externalDevices);
    m_catalogue->setPhysicalVolumes(std::move(scanned));
    rebuildVolumesList();
    startBackgroundMeasurement();
    qCDebug(lcScan) << "scan ends:" << m_catalogue->physicalVolumes().size() << "volumes listed," << unanswered
                    << "of them without an answer in time";
}

FileSystemFormat DiskMonitorService::parseFileSystemFormat(const QString& description)
{
    static const std::pair<const char*, FileSystemFormat> rules[] = {
        {"NTFS", FileSystemFormat::ntfs},     {"WINDOWS NT", FileSystemFormat::ntfs},
        {"EXFAT", FileSystemFormat::exfat},   {"FAT", FileSystemFormat::fat32},
        {"MS-DOS", FileSystemFormat::fat32},  {"SMB", FileSystemFormat::smb},
        {"CIFS", FileSystemFormat::smb},      {"AFP", FileSystemFormat::afp},
        {"NFS", FileSystemFormat::nfs},       {"WEBDAV", FileSystemFormat::webdav},
        {"APFS", FileSystemFormat::apfs},     {"HFS", FileSystemFormat::hfsPlus},
        {"MAC OS", FileSystemFormat::hfsPlus},
    };
    // Every scan asks this of every volume, and a machine has only a few descriptions: each is
    // worked out once per thread.
    thread_local QHash<QString, FileSystemFormat> known;
    if (const auto it = known.constFind(description); it != known.constEnd())
        return *it;
    FileSystemFormat found = FileSystemFormat::other;
    const QString upper = description.toUpper();
    for (const auto& [word, format] : rules) {
        if (upper.contains(QLatin1String(word))) {
            found = format;
            break;
        }
    }
    if (known.size() >= 64) // descriptions come from what is mounted; keep the memory bounded
        known.clear();
    known.insert(description, found);
    return found;
}

std::optional<QString> DiskMonitorService::sanitizeNetworkSource(const QString& source)
{
    const QString trimmed = source.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const qsizetype at = trimmed.indexOf(QLatin1Char('@'));
    if (at < 0)
        return trimmed;
    return QStringLiteral("//") + trimmed.mid(at + 1);
}

QString DiskMonitorService::volumeFingerprint(const DiskVolume& volume) const
{
    if (volume.mountPoint) {
        const auto uuid = platform::MountedVolumeList::shared()->volumeUUID(*volume.mountPoint);
        if (uuid && !uuid->isEmpty())
            return QStringLiteral("uuid:") + *uuid;
    }
    return QStringLiteral("vol:") + volume.name + QLatin1Char('|') + QString::number(volume.totalBytes);
}
