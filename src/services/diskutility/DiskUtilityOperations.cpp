#include "services/diskutility/DiskUtilityService.h"

#include "core/concurrency/Detached.h"
#include "core/settings/LanguageResolution.h"
#include "platform/BlockTopology.h"
#include "platform/ProcessRunner.h"
#include "platform/ToolTable.h"
#include "platform/VolumePaths.h"
#include "services/diskutility/DiskUtilityErrors.h"
#include "services/diskutility/NTFSFormatCommand.h"
#include "services/diskutility/VolumeLabelRules.h"
#include "services/ntfs/NTFSDriverService.h"

#include <QDir>
#include <QThread>

namespace {

constexpr unsigned long kDemoRenamePauseMs = 350;
constexpr unsigned long kDemoFormatPauseMs = 1200;

// The disk utility's name of the format to erase with, and the file system it makes.
struct EraseFormat {
    QString name;
    FileSystemFormat makes;
};

EraseFormat eraseFormatFor(FileSystemFormat target)
{
    switch (target) {
    case FileSystemFormat::fat32:
        return {QStringLiteral("MS-DOS"), FileSystemFormat::fat32};
    case FileSystemFormat::apfs:
        return {QStringLiteral("APFS"), FileSystemFormat::apfs};
    case FileSystemFormat::hfsPlus:
        // Named for what was asked, so the disk utility refuses it instead of an exFAT volume
        // appearing where Mac OS Extended was chosen.
        return {QStringLiteral("JHFS+"), FileSystemFormat::hfsPlus};
    default:
        return {QStringLiteral("ExFAT"), FileSystemFormat::exfat};
    }
}

QCoro::Task<> pauseOnPool(unsigned long milliseconds)
{
    auto pause = runDetached([milliseconds] {
        QThread::msleep(milliseconds);
        return 0;
    });
    co_await std::move(pause);
}

} // namespace

bool DiskUtilityService::isSafeExternalTarget(const DiskVolume& volume) const
{
    if (!volume.isExternal || volume.isNetworkShare)
        return false;
    if (volume.mountPoint) {
        const QString mountPoint = QDir::cleanPath(*volume.mountPoint);
        if (platform::systemMountPoints().contains(mountPoint))
            return false;
    }
    if (volume.isDemo)
        return true;
    return !platform::isOnSystemDisk(platform::BlockTopologySource::shared()->topologyFor({volume.bsdName}), volume.bsdName);
}

QCoro::Task<ServiceResult<QString>> DiskUtilityService::renameVolume(DiskVolume volume, QString newName)
{
    const QString name = newName.trimmed();
    if (name.isEmpty())
        co_return diskUtilityEmptyNameError();
    if (!isSafeExternalTarget(volume))
        co_return diskUtilityUnsafeRenameError();
    if (volume.isDemo) {
        auto pause = pauseOnPool(kDemoRenamePauseMs);
        co_await std::move(pause);
        co_return name;
    }
    if (const auto violation = checkVolumeLabel(volume.fileSystem, name))
        co_return diskUtilityLabelError(volume.fileSystem, *violation, storedAppLanguage());

    const QString diskutil = platform::ToolTable::shared()->diskutil;
    const QString device = platform::deviceNodePath(volume.bsdName);
    auto rename = runDetached([diskutil, device, name] {
        return runProcess(diskutil, {QStringLiteral("rename"), device, name});
    });
    const int status = co_await std::move(rename);
    if (status != 0)
        co_return diskUtilityCommandError(status);
    co_return name;
}

QCoro::Task<ServiceResult<QString>> DiskUtilityService::formatExternalVolume(DiskVolume volume,
                                                                             FileSystemFormat targetFormat,
                                                                             QString newVolumeName)
{
    if (!isSafeExternalTarget(volume))
        co_return diskUtilitySafetyLockError(storedAppLanguage());
    const QString trimmed = newVolumeName.trimmed();
    const QString name = trimmed.isEmpty() ? volume.name : trimmed;
    if (volume.isDemo) {
        auto pause = pauseOnPool(kDemoFormatPauseMs);
        co_await std::move(pause);
        co_return name;
    }

    const QString device = platform::deviceNodePath(volume.bsdName);
    const QString diskutil = platform::ToolTable::shared()->diskutil;
    const EraseFormat format = targetFormat == FileSystemFormat::ntfs ? eraseFormatFor(FileSystemFormat::exfat)
                                                                       : eraseFormatFor(targetFormat);
    // Every rule is checked before anything runs; for NTFS that includes the exFAT fallback's.
    const auto eraseViolation = checkVolumeLabel(format.makes, name);

    if (targetFormat == FileSystemFormat::ntfs) {
        // The label mkntfs will really get, after the command text made the name one line.
        const QString label = ntfsFormatLabel(name);
        if (const auto violation = checkVolumeLabel(FileSystemFormat::ntfs, label))
            co_return diskUtilityLabelError(FileSystemFormat::ntfs, *violation, storedAppLanguage());
        const auto mkntfs = NTFSDriverService::shared().locateBinary(QStringLiteral("mkntfs"));
        if (!mkntfs && eraseViolation)
            co_return diskUtilityLabelError(format.makes, *eraseViolation, storedAppLanguage());
        if (mkntfs) {
            const QString command = ntfsFormatCommand(diskutil, *mkntfs, label, device);
            auto privileged = runDetached([this, command] { return runWithAdminPrivileges(command); });
            const bool formatted = co_await std::move(privileged);
            if (formatted)
                co_return label;
            // What really happened: made but not mounted again is no reason to erase it once
            // more, and a name the fallback cannot take ends here with the real failure.
            if (lastPrivilegedCommandLog().contains(kNTFSFormatDoneLine))
                co_return diskUtilityNotMountedAfterFormatError(label, storedAppLanguage());
            if (eraseViolation)
                co_return diskUtilityPrivilegedFormatFailedError(storedAppLanguage());
        }
        // Without the engine's mkntfs, or when it failed, the drive is still erased as asked,
        // in the format every system can read.
    }

    if (eraseViolation)
        co_return diskUtilityLabelError(format.makes, *eraseViolation, storedAppLanguage());
    auto erase = runDetached([diskutil, formatName = format.name, name, device] {
        return runProcess(diskutil, {QStringLiteral("eraseVolume"), formatName, name, device});
    });
    const int status = co_await std::move(erase);
    if (status != 0)
        co_return diskUtilityCommandError(status);
    co_return name;
}

int DiskUtilityService::runProcess(const QString& program, const QStringList& arguments)
{
    const auto result = platform::ProcessRunner::shared()->run({.program = program, .arguments = arguments});
    return result.started ? result.exitStatus : -1;
}
