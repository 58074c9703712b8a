#include "services/ntfs/NTFSDriverService.h"

#include "services/ServicesLog.h"
#include "core/concurrency/Detached.h"
#include "core/settings/AppSettings.h"
#include "core/settings/LanguageResolution.h"
#include "platform/EngineEnvironment.h"
#include "platform/MountTable.h"
#include "platform/ProcessRunner.h"
#include "platform/ToolTable.h"
#include "platform/VolumePaths.h"
#include "services/blocker/ProcessBlockerService.h"
#include "services/diskutility/DiskUtilityService.h"
#include "services/ntfs/NTFSDriverErrors.h"
#include "services/ntfs/NTFSMountScript.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <array>
#include <chrono>
#include <variant>

using namespace std::chrono_literals;

namespace {

// Checks of a fresh mount before it counts as failed: about four seconds in all.
constexpr int kWritableChecks = 16;
constexpr auto kWritableCheckInterval = 250ms;
constexpr double kBlockerLookupSeconds = 3.0;

// The system's own mounts are never reported as a writable engine mount, also when a path
// that is no mount point of its own falls through to them.
constexpr std::array kSystemMountPoints{"/", "/tmp", "/boot", "/usr", "/var", "/home"};

// The texts of the mount-failure errors follow the settings object where it lives, and
// the same rule applied to the stored setting elsewhere.
AppLanguage currentLanguage()
{
    const auto* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        return AppSettings::shared().language();
    return storedAppLanguage();
}

// What the read-only switch found: the disk utility's status, or the program that keeps
// the volume mounted.
struct SwitchOutcome {
    int status = 0;
    std::optional<BlockingProcessInfo> blocker;
};

// The program that keeps the device mounted, when it is still mounted after an unmount was
// refused; nothing when it is not mounted or nobody can be named.
std::optional<BlockingProcessInfo> holderOfMountedDevice(const QString& device)
{
    const QString node = QFileInfo(device).canonicalFilePath();
    for (const auto& entry : platform::MountTable::shared()->entries()) {
        if (entry.source != device && (node.isEmpty() || QFileInfo(entry.source).canonicalFilePath() != node))
            continue;
        if (auto blocker = ProcessBlockerService::shared().findBlockingProcess(entry.mountPoint, kBlockerLookupSeconds))
            return blocker;
    }
    return std::nullopt;
}

} // namespace

NTFSDriverService& NTFSDriverService::shared()
{
    static NTFSDriverService service;
    return service;
}

std::optional<QString> NTFSDriverService::locateBinary(const QString& name) const
{
    const auto environment = platform::EngineEnvironment::shared();
    QStringList folders;
    if (const auto resources = environment->resourceFolder()) {
        folders.append(*resources + QStringLiteral("/ntfs-engine/bin"));
        folders.append(*resources + QStringLiteral("/bin"));
    }
    folders.append(platform::systemToolFolders());
    for (const auto& folder : folders) {
        if (folder.isEmpty())
            continue;
        const QString candidate = folder + QLatin1Char('/') + name;
        if (environment->isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

NTFSDriverEnvironment NTFSDriverService::inspectEnvironment() const
{
    const auto environment = platform::EngineEnvironment::shared();
    return {.hasFSKitSupport = environment->hasKernelNTFSDriver(),
            .hasMacFUSE = environment->hasFuseDevice(),
            .ntfs3gPath = locateBinary(QStringLiteral("ntfs-3g")),
            .ntfsfixPath = locateBinary(QStringLiteral("ntfsfix")),
            .goNfsv4Path = locateBinary(QStringLiteral("go-nfsv4"))};
}

bool NTFSDriverService::isMountPointTrulyWritable(const QString& path) const
{
    const auto table = platform::MountTable::shared();
    const auto stats = table->stats(path);
    if (!stats)
        return false;
    // The file system that holds the path is the one its links lead to, as the kernel sees it.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    const auto entry = table->entryContaining(resolved.isEmpty() ? QDir::cleanPath(path) : resolved);
    if (!entry)
        return false;
    for (const char* system : kSystemMountPoints)
        if (entry->mountPoint == QLatin1String(system))
            return false;
    if (entry->source.startsWith(QLatin1String("127.0.0.1:/")) || entry->source.contains(QLatin1String("fuse-t")))
        return true;
    return !stats->readOnly;
}

namespace {

// Everything the read/write mount runs, worked out before the first suspension.
struct PreparedMount {
    QString script;
    QString mountPoint;
    QString device;
    QString diskutil;
};

} // namespace

// Kept out of the coroutine on purpose: GCC 12 mishandles aggregate temporaries (and
// temporaries inside co_await expressions) in coroutine bodies, destroying their members
// twice. Coroutines here hold plain locals and await named tasks only.
static std::variant<PreparedMount, ServiceError> prepareReadWriteMount(const NTFSDriverService& service,
                                                                       const DiskVolume& volume)
{
    const auto environment = platform::EngineEnvironment::shared();
    const NTFSMountTarget target = ntfsMountTarget(volume, environment->volumesFolder());
    const NTFSDriverEnvironment engine = service.inspectEnvironment();
    if (!engine.ntfs3gPath)
        return ntfsEngineNotFoundError(storedAppLanguage());

    const unsigned uid = environment->realUserId();
    const unsigned gid = environment->realGroupId();
    const auto tools = platform::ToolTable::shared();
    NTFSMountScriptInput input;
    input.tools = *tools;
    input.goNfsv4Path = engine.goNfsv4Path.value_or(QString());
    input.ntfs3gPath = *engine.ntfs3gPath;
    input.ntfsfixPath = engine.ntfsfixPath.value_or(QString());
    input.device = target.device;
    input.mountPoint = target.mountPoint;
    input.options = ntfsMountOptions(uid, gid, target.volumeLabel);
    input.uid = uid;
    input.gid = gid;
    return PreparedMount{.script = buildNTFSMountScript(input),
                         .mountPoint = target.mountPoint,
                         .device = target.device,
                         .diskutil = tools->diskutil};
}

QCoro::Task<ServiceResult<QString>> NTFSDriverService::mountReadWrite(DiskVolume volume, DistributionTrack)
{
    auto prepared = prepareReadWriteMount(*this, volume);
    if (std::holds_alternative<ServiceError>(prepared)) {
        qCWarning(lcServices) << "read/write mount of" << volume.bsdName << "stopped: the ntfs-3g engine was not found";
        co_return std::get<ServiceError>(prepared);
    }
    const QString script = std::get<PreparedMount>(prepared).script;
    const QString mountPoint = std::get<PreparedMount>(prepared).mountPoint;
    const QString device = std::get<PreparedMount>(prepared).device;
    const QString diskutil = std::get<PreparedMount>(prepared).diskutil;

    qCInfo(lcServices) << "read/write mount: running the engine's mount script for" << device << "at" << mountPoint;
    auto work = [script] { return DiskUtilityService::shared().runWithAdminPrivileges(script); };
    auto scriptRun = runDetached(std::move(work));
    const bool scriptSucceeded = co_await std::move(scriptRun);
    if (!scriptSucceeded && DiskUtilityService::shared().lastPrivilegedCommandLog().contains(kNTFSMountScriptBusyLine)) {
        // The script stopped before touching a volume that a program uses: it stays as it
        // was, and there is nothing to give back.
        qCInfo(lcServices) << "read/write mount: the script stopped because a program uses" << device;
        auto lookup = runDetached([device] { return holderOfMountedDevice(device); });
        const std::optional<BlockingProcessInfo> blocker = co_await std::move(lookup);
        co_return ntfsVolumeBusyError(blocker, currentLanguage());
    }
    if (!scriptSucceeded)
        qCWarning(lcServices).noquote() << "read/write mount: the mount script failed or was refused; its output:"
                                        << DiskUtilityService::shared().lastPrivilegedCommandLog().right(2000);
    if (scriptSucceeded) {
        for (int check = 0; check < kWritableChecks; ++check) {
            auto pause = QCoro::sleepFor(kWritableCheckInterval);
            co_await std::move(pause);
            auto probe = runDetached([this, mountPoint] { return isMountPointTrulyWritable(mountPoint); });
            const bool writable = co_await std::move(probe);
            if (writable) {
                qCInfo(lcServices) << "read/write mount: the mount at" << mountPoint << "is writable";
                co_return mountPoint;
            }
        }
        qCWarning(lcServices) << "read/write mount: the mount at" << mountPoint << "never became writable";
    }

    // Give the volume back to the system; whether that works does not change the answer.
    auto giveBackWork = [diskutil, device] { return runProcess(diskutil, {QStringLiteral("mount"), device}); };
    auto giveBack = runDetached(std::move(giveBackWork));
    const int giveBackStatus = co_await std::move(giveBack);
    qCInfo(lcServices) << "read/write mount: giving" << device << "back to the system"
                       << (giveBackStatus == 0 ? "succeeded" : "failed, exit status") << giveBackStatus;

    co_return ntfsMountFailedError(DiskUtilityService::shared().lastPrivilegedCommandLog(), currentLanguage());
}

QCoro::Task<ServiceResult<QString>> NTFSDriverService::repairDirtyBitAndMount(DiskVolume volume,
                                                                              DistributionTrack track)
{
    // The mount script repairs the volume (ntfsfix) when its first mount fails, then tries once more.
    qCInfo(lcServices) << "repair of" << volume.bsdName << "runs through the read/write mount";
    auto mount = mountReadWrite(std::move(volume), track);
    co_return co_await std::move(mount);
}

QCoro::Task<ServiceResult<QString>> NTFSDriverService::mountReadOnly(DiskVolume volume)
{
    const QString device = platform::deviceNodePath(volume.bsdName);
    const QString diskutil = platform::ToolTable::shared()->diskutil;
    const QString systemPath = platform::EngineEnvironment::shared()->volumesFolder() + QLatin1Char('/') + volume.name;
    // Never forced: a FUSE mount forced off under a program that has a file open dies with
    // the program's unsaved work. A volume in use stays as it is, and its user is named.
    auto commands = runDetached([=] {
        SwitchOutcome outcome;
        if (runProcess(diskutil, {QStringLiteral("unmount"), device}) != 0)
            if ((outcome.blocker = holderOfMountedDevice(device)))
                return outcome;
        outcome.status = runProcess(diskutil, {QStringLiteral("mount"), QStringLiteral("readOnly"), device});
        return outcome;
    });
    const SwitchOutcome outcome = co_await std::move(commands);
    if (outcome.blocker) {
        qCInfo(lcServices) << "read-only switch: a program uses" << device << "; nothing was changed";
        co_return ntfsVolumeBusyError(*outcome.blocker, currentLanguage());
    }
    if (outcome.status != 0) {
        qCWarning(lcServices) << "read-only switch: the system's read-only mount of" << device << "failed, exit status"
                              << outcome.status;
        co_return ntfsReadOnlySwitchError(outcome.status);
    }
    qCInfo(lcServices) << "read-only switch:" << device << "is mounted read-only again";
    co_return systemPath;
}

int NTFSDriverService::runProcess(const QString& program, const QStringList& arguments)
{
    const auto result = platform::ProcessRunner::shared()->run({.program = program, .arguments = arguments});
    return result.started ? result.exitStatus : -1;
}
