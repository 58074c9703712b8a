/*
 * Runs the tools for a single volume: removing ghost files, deep-cleaning a chosen folder,
 * switching indexing, opening the folder and testing speed. Stored records, toasts and the busy
 * marker are reached only through m_context. The coroutines await their slow work and then check
 * that this object still exists before touching a member. They set the busy marker before cleaning
 * or measuring and clear it as the last step, so a new early return in between must clear it too
 * while the object is alive.
 */
#include "monitor/DriveToolOperations.h"

#include "core/concurrency/Detached.h"
#include "core/concurrency/Scheduler.h"
#include "monitor/DeepCleanScope.h"
#include "monitor/DriveToolTexts.h"
#include "monitor/MonitorLog.h"
#include "monitor/MonitorOperationContext.h"
#include "core/settings/AppSettings.h"
#include "core/text/ByteCountFormatter.h"
#include "platform/FolderPicker.h"
#include "platform/VolumePaths.h"
#include "platform/Workspace.h"
#include "services/bookmarks/SandboxBookmarkService.h"
#include "services/diskutility/DiskUtilityService.h"
#include "services/ghost/GhostCleanerService.h"
#include "services/spotlight/SpotlightControlService.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

// Every awaited task is a named local: GCC 12 destroys a temporary inside a co_await
// expression twice, which would free what it captured.

using namespace std::chrono_literals;

namespace {

constexpr int kCleanDepth = 2;
constexpr double kCleanBudgetSeconds = 3.0;
constexpr int kDeepCleanDepth = 6;
constexpr double kDeepCleanBudgetSeconds = 8.0;
constexpr qint64 kSmallestShownBytes = 4096;
constexpr auto kDemoCleanPause = 350ms;

AppLanguage language()
{
    return AppSettings::shared().language();
}

QString formatBytes(qint64 bytes)
{
    return formatFileByteCount(bytes, language());
}

// A handful of removed files still freed at least one allocation block.
QString freedSizeText(qint64 deletedCount, qint64 freedBytes)
{
    // Three deleted files with 0 bytes reported show as 4096 bytes, while 10000 bytes stay 10000.
    // With nothing deleted the figure passes through unchanged.
    return formatBytes(deletedCount > 0 ? std::max(freedBytes, kSmallestShownBytes) : freedBytes);
}

QString lastPathComponent(const QString& path)
{
    // cleanPath() drops a trailing slash, which would otherwise leave an empty file name:
    // "/media/stick/" gives "stick". The root has no file name at all and is shown as "/".
    const QString clean = QDir::cleanPath(path);
    const QString name = QFileInfo(clean).fileName();
    return name.isEmpty() ? clean : name;
}

} // namespace

QCoro::Task<> DriveToolOperations::cleanGhostFiles(DiskVolume volume)
{
    if (volume.ghostFilesCount < 1)
        co_return;
    const auto& settings = AppSettings::shared();
    // Both early returns come before the busy marker is set, so they have nothing to undo.
    if (!SandboxBookmarkService::shared().ensureAccess(volume, settings.distributionTrack(), settings.language()))
        co_return;

    // The coroutine can outlive this object. After each co_await, self must be tested before
    // m_context is used, since m_context is reached through this.
    QPointer<DriveToolOperations> self(this);
    const QString id = volume.id();
    m_context.setIsBusyVolumeID(id);

    std::optional<QString> report;
    if (volume.isDemo) {
        auto pause = m_context.scheduler().sleep(kDemoCleanPause);
        co_await std::move(pause);
        if (!self)
            co_return;
        m_context.updateVolume(id, [](DiskVolume& v) {
            // The cap keeps free space within the volume's size: 90 free plus 20 freed on a volume
            // of 100 gives 100, not 110.
            v.freeBytes = std::min(v.freeBytes + v.ghostFilesBytes, v.totalBytes);
            v.ghostFilesCount = 0;
            v.ghostFilesBytes = 0;
        });
        // The simulated cleaner removes exactly what the card showed.
        report = drive_tool_texts::ghostFilesCleaned(language(), volume.ghostFilesCount, volume.formattedGhostBytes());
    } else if (volume.mountPoint && !volume.mountPoint->isEmpty()) {
        // The lambda owns a copy of the path and captures nothing of this object, so the cleaning
        // can finish even if the object is destroyed meanwhile.
        auto clean = runDetached([path = *volume.mountPoint] {
            return GhostCleanerService::shared().cleanVolume(path, kCleanDepth, kCleanBudgetSeconds);
        });
        const GhostCleanResult cleaned = co_await std::move(clean);
        if (!self)
            co_return;
        m_context.updateVolume(id, [freed = cleaned.freedBytes](DiskVolume& v) {
            v.freeBytes = std::min(v.freeBytes + freed, v.totalBytes);
            v.ghostFilesCount = 0;
            v.ghostFilesBytes = 0;
        });
        // What the cleaner really removed: files may have gone meanwhile or refused removal.
        report = drive_tool_texts::ghostFilesCleaned(language(), cleaned.deletedCount,
                                                     freedSizeText(cleaned.deletedCount, cleaned.freedBytes));
    }
    // A real volume without a mount path has no report: no toast appears and the marker is simply
    // cleared.
    if (report)
        m_context.showToast(*report);
    m_context.setIsBusyVolumeID(std::nullopt);
}

QCoro::Task<> DriveToolOperations::promptAndCleanSubfolder(DiskVolume volume)
{
    // Checked before the picker opens, so nobody chooses a folder on a volume that cannot be
    // written.
    if (!volume.mountPoint || volume.mountPoint->isEmpty() || !volume.isMounted() || !volume.isWritable()) {
        m_context.showToast(drive_tool_texts::deepCleanReadOnly(language()), ToastKind::warning);
        co_return;
    }
    const QString mountPoint = *volume.mountPoint;
    const auto chosen = platform::FolderPicker::shared()->chooseFolder({
        .startFolder = mountPoint,
        .message = drive_tool_texts::deepCleanPanelMessage(language()),
        .prompt = drive_tool_texts::deepCleanPanelButton(language()),
    });
    if (!chosen || chosen->isEmpty())
        co_return;
    const QString folderName = lastPathComponent(*chosen);

    QPointer<DriveToolOperations> self(this);
    // Opening the folder asks the file system and may block, so it runs detached with its own
    // copies of both paths.
    auto scope = runDetached([chosenFolder = *chosen, mountPoint] { return openDeepCleanFolder(chosenFolder, mountPoint); });
    const std::shared_ptr<ghost::UniqueFd> folder = co_await std::move(scope);
    if (!self)
        co_return;
    // A null descriptor covers every refusal, such as a folder on another mount or a volume that
    // is gone, and all of them give the same warning.
    if (!folder) {
        m_context.showToast(drive_tool_texts::deepCleanOutsideVolume(language(), folderName, volume.name), ToastKind::warning);
        co_return;
    }

    // Set only once the folder is accepted, so a cancelled or refused choice never marks the
    // volume busy.
    m_context.setIsBusyVolumeID(volume.id());
    // The captured shared pointer keeps the descriptor open until the clean is done, even if the
    // coroutine has gone. The cleaner gets the descriptor rather than the path, which keeps it on
    // the folder that was checked.
    auto clean = runDetached([folder] {
        return GhostCleanerService::shared().cleanFolder(folder->get(), kDeepCleanDepth, kDeepCleanBudgetSeconds);
    });
    const GhostCleanResult cleaned = co_await std::move(clean);
    if (!self)
        co_return;

    const QString text = cleaned.deletedCount < 1
                             ? drive_tool_texts::deepCleanFoundNothing(language(), folderName)
                             : drive_tool_texts::deepCleanRemoved(language(), folderName, cleaned.deletedCount,
                                                                  freedSizeText(cleaned.deletedCount, cleaned.freedBytes));
    m_context.showToast(text, ToastKind::success);
    m_context.announceStatusBanner(drive_tool_texts::deepCleanBannerLabel(language()), folderName, text, true);
    // No record is adjusted by hand here, unlike in cleanGhostFiles(); the rescan brings the new
    // figures, and the volume stays marked busy until it returns.
    m_context.refreshPhysicalVolumes();
    m_context.setIsBusyVolumeID(std::nullopt);
}

void DriveToolOperations::toggleSpotlightIndexing(const DiskVolume& volume)
{
    // The new setting is the opposite of the one in the volume passed in, not of the stored
    // record, so a caller with an old copy may ask for the state already in force.
    const bool disable = !volume.isSpotlightDisabled;
    // A demo drive has no marker to write; a real one counts only once the marker changed.
    const bool changed = volume.isDemo
                         || (volume.mountPoint && !volume.mountPoint->isEmpty()
                             && SpotlightControlService::shared().setIndexingDisabled(disable, *volume.mountPoint));
    if (!changed) {
        m_context.showToast(drive_tool_texts::spotlightChangeFailed(language(), volume.name), ToastKind::error);
        return;
    }
    // Reached only after the marker changed or for a demo drive, so a failed change leaves the
    // stored flag as it was.
    m_context.updateVolume(volume.id(), [disable](DiskVolume& v) { v.isSpotlightDisabled = disable; });
    m_context.showToast(disable ? drive_tool_texts::spotlightDisabled(language(), volume.name)
                      : drive_tool_texts::spotlightEnabled(language(), volume.name));
}

void DriveToolOperations::openInFinder(const DiskVolume& volume)
{
    // A missing, empty or vanished mount path opens the general volumes folder instead.
    const bool exists = volume.mountPoint && !volume.mountPoint->isEmpty() && QFileInfo::exists(*volume.mountPoint);
    platform::Workspace::shared()->openFolder(exists ? *volume.mountPoint : platform::volumesFolder());
}

QCoro::Task<> DriveToolOperations::runSpeedTest(DiskVolume volume)
{
    QPointer<DriveToolOperations> self(this);
    const QString id = volume.id();
    m_context.setIsBusyVolumeID(id);
    m_context.showToast(drive_tool_texts::speedTestStarted(language(), volume.name));

    auto test = DiskUtilityService::shared().runQuickSpeedTest(volume);
    const SpeedTestResult result = co_await std::move(test);
    // If the object is gone, the result is dropped and the marker is left alone, as m_context can
    // no longer be reached.
    if (!self)
        co_return;
    // The record is looked up by id because volume is only this coroutine's copy; writing the
    // result there would not reach the list.
    m_context.updateVolume(id, [&result](DiskVolume& v) { v.speedTestResult = result; });
    m_context.showToast(AppSettings::shared().l10n().speedResultSummary(result.readMBps, result.writeMBps));
    m_context.setIsBusyVolumeID(std::nullopt);
}
