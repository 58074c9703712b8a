#pragma once

#include "core/model/DiskVolume.h"
#include "core/model/FileSystemFormat.h"
#include "core/model/ToastKind.h"
#include "monitor/MeasurementTarget.h"
#include "monitor/MonitorAnnouncer.h"
#include "monitor/MonitorOperationContext.h"
#include "monitor/SheetStates.h"
#include "monitor/VolumeCatalogue.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DriveToolOperations;
class EjectOperations;
class ReadWriteOperations;
class Scheduler;
class VolumeProbe;
namespace platform {
class VolumeEvents;
}

// The one central controller of the drive side: the list of volumes every surface shows,
// the selection, the busy marker, the toast line, the rename / format-wizard / leftover-file
// preview state, and every volume operation. The application creates exactly one and keeps
// it for the whole run (it is deliberately not a process-wide shared instance); the notch
// panel, the sleep guard and the hot key receive a pointer to it.
//
// Bound to the GUI thread: every member is read and written there. Every published field
// announces each assignment (also of an unchanged value) through its change signal.
// Operations never fail towards their caller; they report through the toast line and, for
// important outcomes, the notch panel. Asynchronous operations are QCoro tasks that start at
// once, so a caller may drop the task; they take their volume by value because the caller's
// copy may be gone by the time they resume.
//
// Behind this face: the stored records in a VolumeCatalogue, the sheets' state in one value
// each (SheetStates.h), and one operation object per concern (EjectOperations,
// ReadWriteOperations, DriveToolOperations) that sees the monitor only through
// MonitorOperationContext. The operations here forward to them.
class DiskMonitorService final : public QObject, private MonitorOperationContext {
    Q_OBJECT
    Q_PROPERTY(QList<DiskVolume> volumes READ volumes NOTIFY volumesChanged)
    Q_PROPERTY(std::optional<QString> selectedVolumeID READ selectedVolumeID WRITE setSelectedVolumeID NOTIFY selectedVolumeIDChanged)
    Q_PROPERTY(std::optional<QString> isBusyVolumeID READ isBusyVolumeID WRITE setIsBusyVolumeID NOTIFY isBusyVolumeIDChanged)
    Q_PROPERTY(std::optional<QString> statusToast READ statusToast WRITE setStatusToast NOTIFY statusToastChanged)
    Q_PROPERTY(int refreshSpinCount READ refreshSpinCount WRITE setRefreshSpinCount NOTIFY refreshSpinCountChanged)
    Q_PROPERTY(std::optional<QString> popupSelectedVolumeID READ popupSelectedVolumeID WRITE setPopupSelectedVolumeID NOTIFY popupSelectedVolumeIDChanged)
    Q_PROPERTY(ToastKind statusToastKind READ statusToastKind WRITE setStatusToastKind NOTIFY statusToastKindChanged)
    Q_PROPERTY(std::optional<QString> ghostPreviewVolumeID READ ghostPreviewVolumeID WRITE setGhostPreviewVolumeID NOTIFY ghostPreviewVolumeIDChanged)
    Q_PROPERTY(QStringList ghostPreviewItems READ ghostPreviewItems WRITE setGhostPreviewItems NOTIFY ghostPreviewItemsChanged)
    Q_PROPERTY(bool isLoadingGhostPreview READ isLoadingGhostPreview WRITE setIsLoadingGhostPreview NOTIFY isLoadingGhostPreviewChanged)
    Q_PROPERTY(bool isDemoModeEnabled READ isDemoModeEnabled WRITE setIsDemoModeEnabled NOTIFY isDemoModeEnabledChanged)
    Q_PROPERTY(std::optional<DiskVolume> renamingVolume READ renamingVolume WRITE setRenamingVolume NOTIFY renamingVolumeChanged)
    Q_PROPERTY(QString renameInputText READ renameInputText WRITE setRenameInputText NOTIFY renameInputTextChanged)
    Q_PROPERTY(std::optional<DiskVolume> formattingVolume READ formattingVolume WRITE setFormattingVolume NOTIFY formattingVolumeChanged)
    Q_PROPERTY(int formatWizardStep READ formatWizardStep WRITE setFormatWizardStep NOTIFY formatWizardStepChanged)
    Q_PROPERTY(FileSystemFormat selectedFormatType READ selectedFormatType WRITE setSelectedFormatType NOTIFY selectedFormatTypeChanged)
    Q_PROPERTY(QString formatNewVolumeName READ formatNewVolumeName WRITE setFormatNewVolumeName NOTIFY formatNewVolumeNameChanged)
    Q_PROPERTY(bool showAdvancedFormatOptions READ showAdvancedFormatOptions WRITE setShowAdvancedFormatOptions NOTIFY showAdvancedFormatOptionsChanged)
    Q_PROPERTY(bool hasCheckedEraseConfirmation READ hasCheckedEraseConfirmation WRITE setHasCheckedEraseConfirmation NOTIFY hasCheckedEraseConfirmationChanged)
    Q_PROPERTY(bool isFormattingInProgress READ isFormattingInProgress WRITE setIsFormattingInProgress NOTIFY isFormattingInProgressChanged)
    Q_PROPERTY(std::optional<QString> formatFailureMessage READ formatFailureMessage WRITE setFormatFailureMessage NOTIFY formatFailureMessageChanged)

public:
    // What a test may put under the monitor instead of the real thing. Empty members mean
    // the system's: Qt timers, and the platform's volume events.
    struct Options {
        std::shared_ptr<Scheduler> clock;
        // The stored records; a test may keep a pointer to look at or seed them.
        std::shared_ptr<VolumeCatalogue> catalogue;
        // How long one scan waits for a volume's file-system calls (statfs, writability)
        // before treating them as failed, so a hung network share cannot freeze the window.
        std::chrono::milliseconds probeTimeout{400};
        // The first scan's volumes are asked while the caller goes on: finishFirstScan()
        // lists them (any later scan does so first). Until then nothing is listed.
        bool finishFirstScanLater = false;
    };

    // Starts the drive side, in this order: the demo set, the first scan, the mount and
    // unmount events, the disk-disappeared events, the stale-mount watchdog.
    explicit DiskMonitorService(QObject* parent = nullptr);
    explicit DiskMonitorService(Options options, QObject* parent = nullptr);
    ~DiskMonitorService() override;

    // ---- Published state ------------------------------------------------------------
    const QList<DiskVolume>& volumes() const override { return m_volumes; }
    const std::optional<QString>& selectedVolumeID() const { return m_selectedVolumeID; }
    void setSelectedVolumeID(std::optional<QString> id);
    const std::optional<QString>& isBusyVolumeID() const { return m_isBusyVolumeID; }
    void setIsBusyVolumeID(std::optional<QString> id) override;
    const std::optional<QString>& statusToast() const { return m_statusToast; }
    void setStatusToast(std::optional<QString> text);
    // Raised by refreshWithFeedback(); views turn their refresh symbol once per raise,
    // easing in and out over refreshSpinAnimationDuration.
    int refreshSpinCount() const { return m_refreshSpinCount; }
    void setRefreshSpinCount(int count);
    const std::optional<QString>& popupSelectedVolumeID() const { return m_popupSelectedVolumeID; }
    void setPopupSelectedVolumeID(std::optional<QString> id);
    ToastKind statusToastKind() const { return m_statusToastKind; }
    void setStatusToastKind(ToastKind kind);
    const std::optional<QString>& ghostPreviewVolumeID() const { return m_ghostPreview.ghostPreviewVolumeID; }
    void setGhostPreviewVolumeID(std::optional<QString> id);
    const QStringList& ghostPreviewItems() const { return m_ghostPreview.ghostPreviewItems; }
    void setGhostPreviewItems(QStringList items);
    bool isLoadingGhostPreview() const { return m_ghostPreview.isLoadingGhostPreview; }
    void setIsLoadingGhostPreview(bool loading);
    // Every assignment, also of the current value, rebuilds the shown list.
    bool isDemoModeEnabled() const { return m_isDemoModeEnabled; }
    void setIsDemoModeEnabled(bool enabled);
    // The rename sheet and the format wizard: views set these directly; setting the volume
    // to nothing closes the sheet.
    const std::optional<DiskVolume>& renamingVolume() const { return m_renameSheet.renamingVolume; }
    void setRenamingVolume(std::optional<DiskVolume> volume);
    const QString& renameInputText() const { return m_renameSheet.renameInputText; }
    void setRenameInputText(QString text);
    const std::optional<DiskVolume>& formattingVolume() const { return m_formatWizard.formattingVolume; }
    void setFormattingVolume(std::optional<DiskVolume> volume);
    // 1 = choose the file system and name, 2 = the erase confirmation. Views animate the
    // change with a spring (response 0.3 s, damping 0.85).
    int formatWizardStep() const { return m_formatWizard.formatWizardStep; }
    void setFormatWizardStep(int step);
    FileSystemFormat selectedFormatType() const { return m_formatWizard.selectedFormatType; }
    void setSelectedFormatType(FileSystemFormat format);
    const QString& formatNewVolumeName() const { return m_formatWizard.formatNewVolumeName; }
    void setFormatNewVolumeName(QString name);
    bool showAdvancedFormatOptions() const { return m_formatWizard.showAdvancedFormatOptions; }
    void setShowAdvancedFormatOptions(bool show);
    bool hasCheckedEraseConfirmation() const { return m_formatWizard.hasCheckedEraseConfirmation; }
    void setHasCheckedEraseConfirmation(bool checked);
    bool isFormattingInProgress() const { return m_formatWizard.isFormattingInProgress; }
    void setIsFormattingInProgress(bool inProgress);
    // Why the last format attempt of the open wizard failed, so the wizard can say so on
    // its own confirmation step (the toast line lies behind the sheet). Cleared when the
    // wizard opens, changes step or starts another attempt.
    const std::optional<QString>& formatFailureMessage() const { return m_formatWizard.formatFailureMessage; }
    void setFormatFailureMessage(std::optional<QString> message);

    static constexpr std::chrono::milliseconds refreshSpinAnimationDuration{450};

    // ---- Derived lists, read from volumes() in its order ----------------------------
    QList<DiskVolume> externalVolumes() const;  // external drives, demo drives included
    QList<DiskVolume> networkVolumes() const;   // network shares
    QList<DiskVolume> ejectableVolumes() const override; // external drives and network shares
    QList<DiskVolume> internalVolumes() const;
    std::optional<DiskVolume> selectedVolume() const override;

    // ---- Announcements -------------------------------------------------------------
    // The application connects the notch panel here; until it does, nothing is announced.
    void setAnnouncer(MonitorAnnouncerResolver resolver) { m_announcerResolver = std::move(resolver); }

    // ---- Core state and toasts -----------------------------------------------------
    void setupDemoVolumes();
    // Rebuilds volumes() from the scan list and the demo set and keeps the selection valid.
    void rebuildVolumesList();
    // The one way an operation changes a stored volume: the first record with that id in
    // the demo set, else in the scan list; the list is rebuilt in any case.
    void updateVolume(const QString& id, const std::function<void(DiskVolume&)>& mutation) override;
    // Without a kind, the kind follows from words of the message. The text appears on the
    // next turn of the event loop and clears itself after 3.5 s (5.5 s for warnings and
    // errors) unless another text has taken its place.
    void showToast(const QString& message, std::optional<ToastKind> kind = std::nullopt) override;
    static ToastKind toastKindForMessage(const QString& message);
    // Rescans and reports how many external drives were found.
    void refreshWithFeedback();

    // ---- Volume discovery ----------------------------------------------------------
    // Synchronous scan; each volume's file-system calls are bounded by Options::probeTimeout.
    void refreshPhysicalVolumes() override;
    // Waits for the first scan started with Options::finishFirstScanLater and lists its
    // volumes; nothing when it is done already.
    void finishFirstScan();
    void startStaleFuseWatchdog();
    void cleanupStaleFuseMount(const QString& mountPath, const QString& volumeName);
    static FileSystemFormat parseFileSystemFormat(const QString& description);
    static std::optional<QString> sanitizeNetworkSource(const QString& source);
    // The trusted key for automatic read/write mounts: "uuid:" + volume UUID, else
    // "vol:" + name + "|" + total bytes. Blocking only as long as a UUID lookup.
    QString volumeFingerprint(const DiskVolume& volume) const override;

    // The stored records: the scan's own (all volumes, scan order), the demo set, and the
    // NTFS mount paths with their kernel device names.
    const VolumeCatalogue& catalogue() const { return *m_catalogue; }
    // Trusted keys whose automatic read/write mount is running.
    const QSet<QString>& autoMountingFingerprints() const;

    // ---- Read/write mounting (ReadWriteOperations) -----------------------------------
    QCoro::Task<> toggleReadWriteMode(DiskVolume volume);
    QCoro::Task<> repairDirtyVolume(DiskVolume volume);
    QCoro::Task<> remountVolume(DiskVolume volume);
    // The reaction to a did-mount event: rescan, automatic read/write mount of a trusted
    // NTFS volume, the notch panel's announcement.
    QCoro::Task<> handleVolumeDidMount(std::optional<QUrl> url);

    // ---- Eject pipeline (EjectOperations) --------------------------------------------
    QCoro::Task<> confirmAndEject(DiskVolume volume, bool cleanGhostFirst);
    QCoro::Task<> ejectVolume(DiskVolume volume, bool cleanGhostFirst);
    QCoro::Task<> forceReleaseAndEject(DiskVolume volume);
    // No flag: the automatic-clean setting.
    QCoro::Task<> ejectAllExternalVolumes(std::optional<bool> cleanGhostFirst = std::nullopt);
    QCoro::Task<> requestEjectAll();
    QCoro::Task<> cleanAndEjectSelected();

    // ---- Drive tools (DriveToolOperations; the sheets in MonitorRenameFormat.cpp and
    // MonitorGhostPreview.cpp) ---------------------------------------------------------
    QCoro::Task<> cleanGhostFiles(DiskVolume volume);
    QCoro::Task<> promptAndCleanSubfolder(DiskVolume volume);
    void toggleSpotlightIndexing(const DiskVolume& volume);
    void openInFinder(const DiskVolume& volume);
    void beginRename(const DiskVolume& volume);
    QCoro::Task<> confirmRename();
    void beginFormatWizard(const DiskVolume& volume);
    void proceedToFormatStep2();
    void backToFormatStep1();
    QCoro::Task<> executeConfirmedFormat();
    QCoro::Task<> runSpeedTest(DiskVolume volume);
    void toggleGhostPreview(const DiskVolume& volume);

Q_SIGNALS:
    void volumesChanged();
    void selectedVolumeIDChanged();
    void isBusyVolumeIDChanged();
    void statusToastChanged();
    void refreshSpinCountChanged();
    void popupSelectedVolumeIDChanged();
    void statusToastKindChanged();
    void ghostPreviewVolumeIDChanged();
    void ghostPreviewItemsChanged();
    void isLoadingGhostPreviewChanged();
    void isDemoModeEnabledChanged();
    void renamingVolumeChanged();
    void renameInputTextChanged();
    void formattingVolumeChanged();
    void formatWizardStepChanged();
    void selectedFormatTypeChanged();
    void formatNewVolumeNameChanged();
    void showAdvancedFormatOptionsChanged();
    void hasCheckedEraseConfirmationChanged();
    void isFormattingInProgressChanged();
    void formatFailureMessageChanged();

private:
    // A scan in two steps: the mount table is read and the volumes' calls start on the
    // probe's workers; then their answers are waited for and the list is rebuilt.
    void beginScan();
    void finishScan();

    // MonitorOperationContext, for the operation objects.
    MonitorOperationContext& operationContext() { return *this; }
    VolumeCatalogue& mutableCatalogue() override { return *m_catalogue; }
    void announceStatusBanner(const std::optional<QString>& eventLabel, const QString& title, const QString& subtitle,
                              bool isSuccess) override;
    void announceVolumeMounted(const DiskVolume& volume, bool autoActivated, const std::optional<QString>& eventLabel,
                               bool replaceExisting) override;
    void announceEjectConfirm(const QList<DiskVolume>& volumes, qint64 ghostCount) override;
    Scheduler& scheduler() override { return *m_clock; }

    // What the announcements go through; never null.
    MonitorAnnouncer& announcer() const;
    void connectVolumeEvents();
    void scheduleWatchdogTick(quint64 generation);
    void watchdogTick();
    QList<MeasurementTarget> measurementTargets() const;
    void startBackgroundMeasurement();
    static QCoro::Task<> runMeasurement(QPointer<DiskMonitorService> self, QList<MeasurementTarget> targets);
    static QCoro::Task<> loadGhostPreview(QPointer<DiskMonitorService> self, QString volumeID, QString mountPoint,
                                          quint64 generation);

    // Published.
    QList<DiskVolume> m_volumes;
    std::optional<QString> m_selectedVolumeID;
    std::optional<QString> m_isBusyVolumeID;
    std::optional<QString> m_statusToast;
    int m_refreshSpinCount = 0;
    std::optional<QString> m_popupSelectedVolumeID;
    ToastKind m_statusToastKind = ToastKind::success;
    bool m_isDemoModeEnabled = false;
    GhostPreview m_ghostPreview;
    RenameSheet m_renameSheet;
    FormatWizard m_formatWizard;

    // Internal.
    // Every external drive of the last scan that has a device of its own, by mount path: the
    // watchdog notices a pulled drive of any file system by its device.
    QHash<QString, QString> m_deviceByExternalMountPath;
    std::shared_ptr<platform::VolumeEvents> m_volumeEvents;
    quint64 m_watchdogGeneration = 0;
    bool m_isMeasuring = false;
    std::optional<QList<MeasurementTarget>> m_pendingMeasurement;

    Options m_options;
    MonitorAnnouncerResolver m_announcerResolver;
    std::shared_ptr<VolumeCatalogue> m_catalogue;
    std::shared_ptr<Scheduler> m_clock;
    std::unique_ptr<VolumeProbe> m_probe;
    struct PendingScan;
    std::shared_ptr<PendingScan> m_pendingScan; // shared: its type is known to the scan alone
    // Last: destroyed first, so a task of theirs that resumes later finds them gone.
    std::unique_ptr<EjectOperations> m_eject;
    std::unique_ptr<ReadWriteOperations> m_readWrite;
    std::unique_ptr<DriveToolOperations> m_driveTools;
};
