/*
 * Carries out two user flows, renaming a volume and erasing it with a new file system. A begin
 * method checks the target and fills the sheet or wizard state; a coroutine later copies that
 * state, awaits DiskUtilityService and reports the outcome as a toast. On success a demo volume is
 * edited in the catalogue, while a real one is looked up again after a rescan. The coroutines do
 * nothing until the begin method has stored a volume, and the erase also needs the ticked
 * confirmation.
 */
#include "monitor/DiskMonitorService.h"

#include "monitor/DriveToolTexts.h"
#include "core/settings/AppSettings.h"
#include "core/text/DistributionTrack.h"
#include "platform/VolumePaths.h"
#include "services/diskutility/DiskUtilityService.h"

#include <cmath>

// Rename and the two-step format wizard. After a real drive changed, the list is scanned
// again rather than guessed: the system decides where the volume is mounted under its new
// name, and what file system the erase really made.

namespace {

AppLanguage language()
{
    return AppSettings::shared().language();
}

// The rescanned record of the device that was just changed, found by its kernel name.
std::optional<DiskVolume> rescannedDevice(const QList<DiskVolume>& scanned, const QString& bsdName)
{
    // An empty name would match a record that has no kernel name either, so it finds nothing.
    if (bsdName.isEmpty())
        return std::nullopt;
    // The first mounted match wins. A device that is not mounted again yet counts as not found,
    // and the callers then leave the selection alone.
    for (const auto& volume : scanned)
        if (volume.bsdName == bsdName && volume.isMounted())
            return volume;
    return std::nullopt;
}

} // namespace

void DiskMonitorService::beginRename(const DiskVolume& volume)
{
    if (!DiskUtilityService::shared().isSafeExternalTarget(volume))
        return;
    // The text goes in before the volume, so a slot on renamingVolumeChanged already reads the
    // right name.
    setRenameInputText(volume.name);
    setRenamingVolume(volume);
}

QCoro::Task<> DiskMonitorService::confirmRename()
{
    if (!m_renameSheet.renamingVolume)
        co_return;
    // Copied, because the sheet can change while the coroutine is suspended.
    const DiskVolume volume = *m_renameSheet.renamingVolume;
    // "  Data " becomes "Data"; a name of spaces only ends here and leaves the sheet open.
    const QString name = m_renameSheet.renameInputText.trimmed();
    if (name.isEmpty())
        co_return;

    // The service can be destroyed during the await, so no member may be touched afterwards until
    // this pointer has been tested.
    QPointer<DiskMonitorService> self(this);
    const QString id = volume.id();
    setIsBusyVolumeID(id);
    auto rename = DiskUtilityService::shared().renameVolume(volume, name);
    const ServiceResult<QString> result = co_await std::move(rename);
    if (!self)
        co_return;

    if (result) {
        const QString newName = result.value();
        if (volume.isDemo) {
            updateVolume(id, [&newName](DiskVolume& v) {
                v.name = newName;
                // A demo volume without a mount point stays unmounted; only an existing path
                // follows the new name.
                if (v.mountPoint)
                    v.mountPoint = platform::volumesFolder() + QLatin1Char('/') + newName;
            });
        } else {
            // Read before the rescan, since rebuilding the list can move the selection.
            const bool wasSelected = m_selectedVolumeID == id;
            refreshPhysicalVolumes();
            if (const auto renamed = rescannedDevice(m_catalogue->physicalVolumes(), volume.bsdName); renamed && wasSelected)
                setSelectedVolumeID(renamed->id());
        }
        showToast(drive_tool_texts::renamed(language(), newName), ToastKind::success);
    } else {
        showToast(drive_tool_texts::renameFailed(language(), volume.name, result.error().message), ToastKind::error);
    }
    // The sheet closes after a failure too, unlike the format wizard, which stays open with its
    // message.
    setRenamingVolume(std::nullopt);
    setIsBusyVolumeID(std::nullopt);
}

void DiskMonitorService::beginFormatWizard(const DiskVolume& volume)
{
    if (!supportsPrivilegedDiskOperations || !DiskUtilityService::shared().isSafeExternalTarget(volume))
        return;
    // Every wizard field is reset so that nothing of an earlier run carries over, above all the
    // erase confirmation. The volume comes last, when the rest is ready to be read.
    setSelectedFormatType(FileSystemFormat::exfat);
    setFormatNewVolumeName(volume.name);
    setShowAdvancedFormatOptions(false);
    setHasCheckedEraseConfirmation(false);
    setIsFormattingInProgress(false);
    setFormatFailureMessage(std::nullopt);
    setFormatWizardStep(1);
    setFormattingVolume(volume);
}

void DiskMonitorService::proceedToFormatStep2()
{
    // Moving in either direction clears the tick, so the erase must be confirmed anew each time
    // step 2 is entered.
    setHasCheckedEraseConfirmation(false);
    setFormatFailureMessage(std::nullopt);
    setFormatWizardStep(2);
}

void DiskMonitorService::backToFormatStep1()
{
    setHasCheckedEraseConfirmation(false);
    setFormatFailureMessage(std::nullopt);
    setFormatWizardStep(1);
}

QCoro::Task<> DiskMonitorService::executeConfirmedFormat()
{
    // One erase at a time: a second press while the first runs must not start another.
    if (!m_formatWizard.formattingVolume || !m_formatWizard.hasCheckedEraseConfirmation || m_formatWizard.isFormattingInProgress)
        co_return;
    const DiskVolume volume = *m_formatWizard.formattingVolume;
    // The check from beginFormatWizard is repeated directly before the erase.
    if (!DiskUtilityService::shared().isSafeExternalTarget(volume))
        co_return;
    const FileSystemFormat chosenFormat = m_formatWizard.selectedFormatType;
    const QString typedName = m_formatWizard.formatNewVolumeName;

    QPointer<DiskMonitorService> self(this);
    const QString id = volume.id();
    setFormatFailureMessage(std::nullopt);
    // Set before the await: this is what makes the guard above turn away a second press.
    setIsFormattingInProgress(true);
    setIsBusyVolumeID(id);
    auto format = DiskUtilityService::shared().formatExternalVolume(volume, chosenFormat, typedName);
    const ServiceResult<QString> result = co_await std::move(format);
    if (!self)
        co_return;

    if (result) {
        const QString newName = result.value();
        // The chosen format is reported unless the rescan finds the device and gives its real one.
        QString madeFormat = rawValue(chosenFormat);
        if (volume.isDemo) {
            updateVolume(id, [&newName, chosenFormat](DiskVolume& v) {
                v.name = newName;
                v.fileSystem = chosenFormat;
                v.mountPoint = platform::volumesFolder() + QLatin1Char('/') + newName;
                v.mountState = VolumeMountState::mountedReadWrite;
                v.hasDirtyBit = false;
                v.blockingProcess = std::nullopt;
                v.ghostFilesCount = 0;
                v.ghostFilesBytes = 0;
                // A fresh file system keeps 0.2% for itself here: 1,000,000 bytes in total leave
                // 998,000 free, and a fraction of a byte is dropped.
                v.freeBytes = static_cast<qint64>(std::trunc(static_cast<double>(v.totalBytes) * 0.998));
            });
        } else {
            const bool wasSelected = m_selectedVolumeID == id;
            refreshPhysicalVolumes();
            if (const auto made = rescannedDevice(m_catalogue->physicalVolumes(), volume.bsdName)) {
                // Where NTFS could not be made the drive was erased as exFAT; say what it is.
                madeFormat = rawValue(made->fileSystem);
                if (wasSelected)
                    setSelectedVolumeID(made->id());
            }
        }
        // Only success closes the wizard; after a failure the volume stays set, so the user can
        // read the message and try again.
        setFormattingVolume(std::nullopt);
        showToast(drive_tool_texts::formatted(language(), newName, madeFormat), ToastKind::success);
    } else {
        const QString failure =
            drive_tool_texts::formatFailed(language(), volume.name, rawValue(chosenFormat), result.error().message);
        setFormatFailureMessage(failure);
        showToast(failure, ToastKind::error);
    }
    setIsFormattingInProgress(false);
    setIsBusyVolumeID(std::nullopt);
}
