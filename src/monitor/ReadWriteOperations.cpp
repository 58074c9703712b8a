#include "monitor/ReadWriteOperations.h"

#include "core/concurrency/Detached.h"
#include "core/concurrency/Scheduler.h"
#include "monitor/MonitorLog.h"
#include "monitor/MonitorOperationContext.h"
#include "monitor/ReadWriteTexts.h"
#include "monitor/VolumeCatalogue.h"
#include "core/settings/AppSettings.h"
#include "core/text/DistributionTrack.h"
#include "platform/ProcessRunner.h"
#include "platform/ToolTable.h"
#include "platform/VolumePaths.h"
#include "platform/Workspace.h"
#include "services/ntfs/NTFSDriverService.h"
#include "services/permission/PermissionService.h"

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

std::optional<DiskVolume> ReadWriteOperations::listedVolume(const QString& id) const
{
    for (const auto& volume : m_context.volumes())
        if (volume.id() == id)
            return volume;
    return std::nullopt;
}

void ReadWriteOperations::markReadWrite(const QString& id, const QString& mountPath)
{
    m_context.updateVolume(id, [&mountPath](DiskVolume& stored) {
        stored.mountPoint = mountPath;
        stored.mountState = VolumeMountState::mountedReadWrite;
        stored.hasDirtyBit = false;
    });
}

// What every read/write mount the user asked for does with its mount path: the key becomes
// trusted for automatic mounts (and no longer counts as switched to read-only), the watchdog
// learns the path, the entry shows the mount, and the toast and the card say so.
void ReadWriteOperations::applyUserReadWriteMount(const DiskVolume& volume, const QString& mountPath,
                                                  const QString& toast, const QString& cardLabel)
{
    const QString fingerprint = m_context.volumeFingerprint(volume);
    m_userReadOnlyFingerprints.remove(fingerprint);
    AppSettings::shared().rememberTrustedNTFSVolume(fingerprint);
    m_context.mutableCatalogue().recordNTFSDevice(mountPath, volume.bsdName);
    m_context.refreshPhysicalVolumes();
    markReadWrite(volume.id(), mountPath);
    m_context.showToast(toast);
    if (const auto listed = listedVolume(volume.id()))
        m_context.announceVolumeMounted(*listed, false, cardLabel, true);
}

// A switch refused because a program uses the volume: the program is kept on the record, as
// after a failed eject, so the surfaces can name it and offer to end it.
void ReadWriteOperations::rememberBlocker(const QString& id, const ServiceError& failure)
{
    if (const auto& blocker = failure.blockingProcess)
        m_context.updateVolume(id, [&blocker](DiskVolume& stored) { stored.blockingProcess = *blocker; });
}

// A read/write mount or repair that failed: the list is read again (the engine gave the
// volume back), and the driver's error appears both as a toast and in a banner.
void ReadWriteOperations::reportMountFailure(const QString& label, const DiskVolume& volume, const ServiceError& failure)
{
    const QString error = failure.localizedDescription();
    qCInfo(lcMonitor).noquote() << label << "for" << volume.name << "failed:" << error;
    m_context.refreshPhysicalVolumes();
    rememberBlocker(volume.id(), failure);
    m_context.showToast(error);
    m_context.announceStatusBanner(label, volume.name, error, false);
}

QCoro::Task<> ReadWriteOperations::toggleReadWriteMode(DiskVolume volume)
{
    const QPointer<ReadWriteOperations> self(this);
    auto& permission = PermissionService::shared();
    if (!permission.refreshFullDiskAccessStatus()) {
        qCInfo(lcMonitor) << "read/write switch of" << volume.name << "waits for Full Disk Access";
        permission.startPolling();
        m_context.announceStatusBanner(texts().permissionRequiredLabel(), volume.name,
                                       texts().permissionRequiredSubtitle(), false);
        co_return;
    }

    const QString id = volume.id();
    m_context.setIsBusyVolumeID(id);

    if (volume.isDemo) {
        // A sample drive only pretends: no engine runs, nothing on the machine is touched.
        auto pause = m_context.scheduler().sleep(demoRemountDelay);
        co_await std::move(pause);
        if (!self)
            co_return;
        const bool toReadOnly = volume.mountState == VolumeMountState::mountedReadWrite;
        m_context.updateVolume(id, [toReadOnly](DiskVolume& stored) {
            stored.mountState = toReadOnly ? VolumeMountState::mountedReadOnly : VolumeMountState::mountedReadWrite;
        });
        m_context.showToast(toReadOnly ? texts().switchedToReadOnlyToast(volume.name)
                                       : texts().readWriteEnabledToast(volume.name));
        m_context.setIsBusyVolumeID(std::nullopt);
        co_return;
    }

    if (volume.mountState == VolumeMountState::mountedReadWrite) {
        // Held before the switch starts: the system's read-only mount announces itself while
        // the switch may still be running, and it must not be mounted read/write again.
        const QString key = m_context.volumeFingerprint(volume);
        m_userReadOnlyFingerprints.insert(key);
        qCInfo(lcMonitor) << "switching" << volume.name << "back to the system's read-only mount";
        auto switchBack = NTFSDriverService::shared().mountReadOnly(volume);
        const auto result = co_await std::move(switchBack);
        if (!self)
            co_return;
        if (result) {
            m_context.updateVolume(id, [](DiskVolume& stored) { stored.mountState = VolumeMountState::mountedReadOnly; });
            m_context.showToast(texts().switchedToReadOnlyToast(volume.name));
        } else {
            m_userReadOnlyFingerprints.remove(key);
            qCInfo(lcMonitor).noquote() << "read-only switch of" << volume.name
                                        << "failed:" << result.error().localizedDescription();
            // The list stays as it is; the user still learns that the switch did not happen.
            rememberBlocker(id, result.error());
            m_context.showToast(texts().readOnlySwitchFailedToast(volume.name, result.error().localizedDescription()));
        }
        m_context.setIsBusyVolumeID(std::nullopt);
        co_return;
    }

    qCInfo(lcMonitor) << "mounting" << volume.name << "(" << volume.bsdName << ") read/write";
    auto mount = NTFSDriverService::shared().mountReadWrite(volume, track());
    const auto result = co_await std::move(mount);
    if (!self)
        co_return;
    if (result) {
        const QString mountPath = result.value();
        qCInfo(lcMonitor) << volume.name << "is mounted read/write at" << mountPath;
        applyUserReadWriteMount(volume, mountPath, texts().readWriteEnabledToast(volume.name),
                                texts().readWriteEnabledCardLabel());
        platform::Workspace::shared()->openFolder(mountPath);
    } else {
        reportMountFailure(texts().activationIncompleteLabel(), volume, result.error());
    }
    m_context.setIsBusyVolumeID(std::nullopt);
}

QCoro::Task<> ReadWriteOperations::repairDirtyVolume(DiskVolume volume)
{
    const QPointer<ReadWriteOperations> self(this);
    const QString id = volume.id();
    m_context.setIsBusyVolumeID(id);
    m_context.showToast(texts().repairingToast());

    if (volume.isDemo) {
        auto pause = m_context.scheduler().sleep(demoRemountDelay);
        co_await std::move(pause);
        if (!self)
            co_return;
        m_context.updateVolume(id, [](DiskVolume& stored) {
            stored.mountState = VolumeMountState::mountedReadWrite;
            stored.hasDirtyBit = false;
        });
        m_context.showToast(texts().repairedToast(volume.name));
        m_context.setIsBusyVolumeID(std::nullopt);
        co_return;
    }

    qCInfo(lcMonitor) << "repairing" << volume.name << "(" << volume.bsdName << ") and mounting it read/write";

    auto repair = NTFSDriverService::shared().repairDirtyBitAndMount(volume, track());
    const auto result = co_await std::move(repair);
    if (!self)
        co_return;
    if (result) {
        qCInfo(lcMonitor) << volume.name << "is repaired and mounted read/write at" << result.value();
        applyUserReadWriteMount(volume, result.value(), texts().repairedToast(volume.name),
                                texts().repairedCardLabel());
    } else {
        reportMountFailure(texts().repairIncompleteLabel(), volume, result.error());
    }
    m_context.setIsBusyVolumeID(std::nullopt);
}

QCoro::Task<> ReadWriteOperations::remountVolume(DiskVolume volume)
{
    const QPointer<ReadWriteOperations> self(this);
    const QString id = volume.id();
    m_context.setIsBusyVolumeID(id);

    if (volume.isDemo) {
        auto pause = m_context.scheduler().sleep(demoRemountDelay);
        co_await std::move(pause);
        if (!self)
            co_return;
        const QString mountPath = platform::volumesFolder() + QLatin1Char('/') + volume.name;
        m_context.updateVolume(id, [&mountPath](DiskVolume& stored) {
            stored.mountPoint = mountPath;
            stored.mountState = VolumeMountState::mountedReadWrite;
        });
        m_context.showToast(texts().remountedToast(volume.name));
        m_context.setIsBusyVolumeID(std::nullopt);
        co_return;
    }

    auto mount = volume.fileSystem == FileSystemFormat::ntfs ? NTFSDriverService::shared().mountReadWrite(volume, track())
                                                              : mountThroughDiskUtility(volume.bsdName);
    const auto result = co_await std::move(mount);
    if (!self)
        co_return;
    if (result)
        qCInfo(lcMonitor) << "remounted" << volume.name;
    else
        qCInfo(lcMonitor).noquote() << "remount of" << volume.name << "failed:" << result.error().localizedDescription();
    m_context.refreshPhysicalVolumes();
    m_context.showToast(result ? texts().remountedToast(volume.name) : result.error().localizedDescription());
    m_context.setIsBusyVolumeID(std::nullopt);
}

QCoro::Task<> ReadWriteOperations::handleVolumeDidMount(std::optional<QUrl> url)
{
    const QPointer<ReadWriteOperations> self(this);
    m_context.refreshPhysicalVolumes();
    if (!url)
        co_return;
    const QString path = url->toLocalFile();
    if (path.startsWith(platform::temporaryMountRoot()))
        co_return;

    std::optional<DiskVolume> found;
    for (const auto& volume : m_context.ejectableVolumes()) {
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
        key = m_context.volumeFingerprint(volume);
        return settings.trustedAutoMountVolumeKeys().contains(*key) && !m_userReadOnlyFingerprints.contains(*key);
    };
    const bool mountsAutomatically = volume.fileSystem == FileSystemFormat::ntfs
        && volume.mountState == VolumeMountState::mountedReadOnly && !volume.hasDirtyBit
        && supportsPrivilegedDiskOperations && settings.autoMountNTFSReadWrite() && isTrusted()
        && PermissionService::shared().refreshFullDiskAccessStatus() && !m_autoMountingFingerprints.contains(*key);

    if (!mountsAutomatically) {
        if (settings.shouldShowNotchPromptOnMount(volume))
            m_context.announceVolumeMounted(volume, false, std::nullopt, false);
        co_return;
    }

    m_autoMountingFingerprints.insert(*key);
    qCInfo(lcMonitor) << "mounting the trusted volume" << volume.name << "read/write automatically";
    auto mount = NTFSDriverService::shared().mountReadWrite(volume, track());
    const auto result = co_await std::move(mount);
    if (!self)
        co_return;
    if (result) {
        const QString mountPath = result.value();
        m_context.mutableCatalogue().recordNTFSDevice(mountPath, volume.bsdName);
        m_context.refreshPhysicalVolumes();
        markReadWrite(volume.id(), mountPath);
        if (const auto listed = listedVolume(volume.id());
            listed && AppSettings::shared().shouldShowNotchPromptOnMount(*listed))
            m_context.announceVolumeMounted(*listed, true, std::nullopt, false);
        m_autoMountingFingerprints.remove(*key);
    } else {
        qCInfo(lcMonitor).noquote() << "automatic read/write mount of" << volume.name
                                    << "failed:" << result.error().localizedDescription();
        m_context.refreshPhysicalVolumes();
        m_autoMountingFingerprints.remove(*key);
        if (AppSettings::shared().shouldShowNotchPromptOnMount(volume))
            m_context.announceVolumeMounted(volume, false, std::nullopt, false);
    }
}
