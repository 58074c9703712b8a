#include "monitor/DiskMonitorService.h"

#include "core/concurrency/Detached.h"
#include "core/concurrency/Scheduler.h"
#include "monitor/ReadWriteTexts.h"
#include "core/settings/AppSettings.h"
#include "core/text/DistributionTrack.h"
#include "platform/ProcessRunner.h"
#include "platform/ToolTable.h"
#include "platform/VolumePaths.h"
#include "platform/Workspace.h"
#include "services/ntfs/NTFSDriverService.h"
#include "services/permission/PermissionService.h"

// The read/write mounting operations: the user's switch between the system's read-only
// mount and the NTFS engine's read/write mount, the repair of a volume Windows left
// flagged, the remount, and the reaction to a newly mounted volume (the automatic
// read/write mount of a trusted NTFS volume, and the notch panel's announcement).
//
// Every awaited task is a named local: GCC 12 destroys a temporary inside a co_await
// expression twice, which would free what it captured.

namespace {

using namespace std::chrono_literals;

constexpr auto demoRemountDelay = 400ms;

ReadWriteTexts texts()
{
    return ReadWriteTexts(AppSettings::shared().language());
}

DistributionTrack track()
{
    return AppSettings::shared().distributionTrack();
}

std::optional<DiskVolume> listedVolume(const DiskMonitorService& monitor, const QString& id)
{
    for (const auto& volume : monitor.volumes())
        if (volume.id() == id)
            return volume;
    return std::nullopt;
}

void markReadWrite(DiskMonitorService& monitor, const QString& id, const QString& mountPath)
{
    monitor.updateVolume(id, [&mountPath](DiskVolume& stored) {
        stored.mountPoint = mountPath;
        stored.mountState = VolumeMountState::mountedReadWrite;
        stored.hasDirtyBit = false;
    });
}

// What every read/write mount the user asked for does with its mount path: the key becomes
// trusted for automatic mounts, the watchdog learns the path, and the entry shows the mount.
void applyUserReadWriteMount(DiskMonitorService& monitor, const DiskVolume& volume, const QString& mountPath)
{
    AppSettings::shared().rememberTrustedNTFSVolume(monitor.volumeFingerprint(volume));
    monitor.setCustomNTFSBSD(mountPath, volume.bsdName);
    monitor.refreshPhysicalVolumes();
    markReadWrite(monitor, volume.id(), mountPath);
}

// A switch refused because a program uses the volume: the program is kept on the record, as
// after a failed eject, so the surfaces can name it and offer to end it.
void rememberBlocker(DiskMonitorService& monitor, const QString& id, const ServiceError& failure)
{
    if (const auto& blocker = failure.blockingProcess)
        monitor.updateVolume(id, [&blocker](DiskVolume& stored) { stored.blockingProcess = *blocker; });
}

// A read/write mount or repair that failed: the list is read again (the engine gave the
// volume back), and the driver's error appears both as a toast and in a banner.
void reportMountFailure(DiskMonitorService& monitor, const QString& label, const DiskVolume& volume,
                        const ServiceError& failure)
{
    const QString error = failure.localizedDescription();
    monitor.refreshPhysicalVolumes();
    rememberBlocker(monitor, volume.id(), failure);
    monitor.showToast(error);
    monitor.announcer().showStatusBanner(label, volume.name, error, false);
}

// A drive that is not NTFS goes back through the disk utility's own mount: the NTFS engine
// cannot mount it.
QCoro::Task<ServiceResult<QString>> mountThroughDiskUtility(QString bsdName)
{
    const QString diskutil = platform::ToolTable::shared()->diskutil;
    const QString device = platform::deviceNodePath(bsdName);
    auto mount = runDetached([diskutil, device] {
        const auto result =
            platform::ProcessRunner::shared()->run({.program = diskutil, .arguments = {QStringLiteral("mount"), device}});
        return result.started ? result.exitStatus : -1;
    });
    const int status = co_await std::move(mount);
    if (status == 0)
        co_return device;
    co_return ServiceError{.domain = QStringLiteral("Brindleaf.DiskUtility"), .code = status};
}

} // namespace

QCoro::Task<> DiskMonitorService::toggleReadWriteMode(DiskVolume volume)
{
    const QPointer<DiskMonitorService> self(this);
    auto& permission = PermissionService::shared();
    if (!permission.refreshFullDiskAccessStatus()) {
        permission.startPolling();
        announcer().showStatusBanner(texts().permissionRequiredLabel(), volume.name,
                                                      texts().permissionRequiredSubtitle(), false);
        co_return;
    }

    const QString id = volume.id();
    setIsBusyVolumeID(id);

    if (volume.isDemo) {
        // A sample drive only pretends: no engine runs, nothing on the machine is touched.
        auto pause = clock().sleep(demoRemountDelay);
        co_await std::move(pause);
        if (!self)
            co_return;
        const bool toReadOnly = volume.mountState == VolumeMountState::mountedReadWrite;
        updateVolume(id, [toReadOnly](DiskVolume& stored) {
            stored.mountState = toReadOnly ? VolumeMountState::mountedReadOnly : VolumeMountState::mountedReadWrite;
        });
        showToast(toReadOnly ? texts().switchedToReadOnlyToast(volume.name) : texts().readWriteEnabledToast(volume.name));
        setIsBusyVolumeID(std::nullopt);
        co_return;
    }

    if (volume.mountState == VolumeMountState::mountedReadWrite) {
        // Held before the switch starts: the system's read-only mount announces itself while
        // the switch may still be running, and it must not be mounted read/write again.
        const QString key = volumeFingerprint(volume);
        m_userReadOnlyFingerprints.insert(key);
        auto switchBack = NTFSDriverService::shared().mountReadOnly(volume);
        const auto result = co_await std::move(switchBack);
        if (!self)
            co_return;
        if (result) {
            updateVolume(id, [](DiskVolume& stored) { stored.mountState = VolumeMountState::mountedReadOnly; });
            showToast(texts().switchedToReadOnlyToast(volume.name));
        } else {
            m_userReadOnlyFingerprints.remove(key);
            // The list stays as it is; the user still learns that the switch did not happen.
            rememberBlocker(*this, id, result.error());
            showToast(texts().readOnlySwitchFailedToast(volume.name, result.error().localizedDescription()));
        }
        setIsBusyVolumeID(std::nullopt);
        co_return;
    }

    auto mount = NTFSDriverService::shared().mountReadWrite(volume, track());
    const auto result = co_await std::move(mount);
    if (!self)
        co_return;
    if (result) {
        const QString mountPath = result.value();
        m_userReadOnlyFingerprints.remove(volumeFingerprint(volume));
        applyUserReadWriteMount(*this, volume, mountPath);
        showToast(texts().readWriteEnabledToast(volume.name));
        if (const auto listed = listedVolume(*this, id))
            announcer().showVolumeMounted(*listed, this, false, texts().readWriteEnabledCardLabel(), true);
        platform::Workspace::shared()->openFolder(mountPath);
    } else {
        reportMountFailure(*this, texts().activationIncompleteLabel(), volume, result.error());
    }
    setIsBusyVolumeID(std::nullopt);
}

QCoro::Task<> DiskMonitorService::repairDirtyVolume(DiskVolume volume)
{
    const QPointer<DiskMonitorService> self(this);
    const QString id = volume.id();
    setIsBusyVolumeID(id);
    showToast(texts().repairingToast());

    if (volume.isDemo) {
        auto pause = clock().sleep(demoRemountDelay);
        co_await std::move(pause);
        if (!self)
            co_return;
        updateVolume(id, [](DiskVolume& stored) {
            stored.mountState = VolumeMountState::mountedReadWrite;
            stored.hasDirtyBit = false;
        });
        showToast(texts().repairedToast(volume.name));
        setIsBusyVolumeID(std::nullopt);
        co_return;
    }

    auto repair = NTFSDriverService::shared().repairDirtyBitAndMount(volume, track());
    const auto result = co_await std::move(repair);
    if (!self)
        co_return;
    if (result) {
        m_userReadOnlyFingerprints.remove(volumeFingerprint(volume));
        applyUserReadWriteMount(*this, volume, result.value());
        showToast(texts().repairedToast(volume.name));
        if (const auto listed = listedVolume(*this, id))
            announcer().showVolumeMounted(*listed, this, false, texts().repairedCardLabel(), true);
    } else {
        reportMountFailure(*this, texts().repairIncompleteLabel(), volume, result.error());
    }
    setIsBusyVolumeID(std::nullopt);
}

QCoro::Task<> DiskMonitorService::remountVolume(DiskVolume volume)
{
    const QPointer<DiskMonitorService> self(this);
    const QString id = volume.id();
    setIsBusyVolumeID(id);

    if (volume.isDemo) {
        auto pause = clock().sleep(demoRemountDelay);
        co_await std::move(pause);
        if (!self)
            co_return;
        const QString mountPath = platform::volumesFolder() + QLatin1Char('/') + volume.name;
        updateVolume(id, [&mountPath](DiskVolume& stored) {
            stored.mountPoint = mountPath;
            stored.mountState = VolumeMountState::mountedReadWrite;
        });
        showToast(texts().remountedToast(volume.name));
        setIsBusyVolumeID(std::nullopt);
        co_return;
    }

    auto mount = volume.fileSystem == FileSystemFormat::ntfs ? NTFSDriverService::shared().mountReadWrite(volume, track())
                                                              : mountThroughDiskUtility(volume.bsdName);
    const auto result = co_await std::move(mount);
    if (!self)
        co_return;
    refreshPhysicalVolumes();
    showToast(result ? texts().remountedToast(volume.name) : result.error().localizedDescription());
    setIsBusyVolumeID(std::nullopt);
}

QCoro::Task<> DiskMonitorService::handleVolumeDidMount(std::optional<QUrl> url)
{
    const QPointer<DiskMonitorService> self(this);
    refreshPhysicalVolumes();
    if (!url)
        co_return;
    const QString path = url->toLocalFile();
    if (path.startsWith(platform::temporaryMountRoot()))
        co_return;

    std::optional<DiskVolume> found;
    for (const auto& volume : ejectableVolumes()) {
        if (volume.mountPoint == path) {
            found = volume;
            break;
        }
    }
    if (!found)
        co_return;
    const DiskVolume volume = *found;
    auto& settings = AppSettings::shared();

    // Each test runs only when all before it held: the key is looked up, and Full Disk Access
    // probed, only for a volume that could be mounted automatically at all. A volume the user
    // switched to read-only counts as not trusted for the rest of the run.
    std::optional<QString> key;
    const auto isTrusted = [&] {
        key = volumeFingerprint(volume);
        return settings.trustedAutoMountVolumeKeys().contains(*key) && !m_userReadOnlyFingerprints.contains(*key);
    };
    const bool mountsAutomatically = volume.fileSystem == FileSystemFormat::ntfs
        && volume.mountState == VolumeMountState::mountedReadOnly && !volume.hasDirtyBit
        && supportsPrivilegedDiskOperations && settings.autoMountNTFSReadWrite() && isTrusted()
        && PermissionService::shared().refreshFullDiskAccessStatus() && !m_autoMountingFingerprints.contains(*key);

    if (!mountsAutomatically) {
        if (settings.shouldShowNotchPromptOnMount(volume))
            announcer().showVolumeMounted(volume, this, false, std::nullopt, false);
        co_return;
    }

    m_autoMountingFingerprints.insert(*key);
    auto mount = NTFSDriverService::shared().mountReadWrite(volume, track());
    const auto result = co_await std::move(mount);
    if (!self)
        co_return;
    if (result) {
        const QString mountPath = result.value();
        setCustomNTFSBSD(mountPath, volume.bsdName);
        refreshPhysicalVolumes();
        markReadWrite(*this, volume.id(), mountPath);
        if (const auto listed = listedVolume(*this, volume.id());
            listed && AppSettings::shared().shouldShowNotchPromptOnMount(*listed))
            announcer().showVolumeMounted(*listed, this, true, std::nullopt, false);
        m_autoMountingFingerprints.remove(*key);
    } else {
        refreshPhysicalVolumes();
        m_autoMountingFingerprints.remove(*key);
        if (AppSettings::shared().shouldShowNotchPromptOnMount(volume))
            announcer().showVolumeMounted(volume, this, false, std::nullopt, false);
    }
}
