/*
 * Builds the disk monitor service, stores the state it publishes and derives the volume lists from
 * it. The volumes live in the catalogue; rebuildVolumesList takes the shown ones into m_volumes,
 * signals the change and then settles the selection, while the derived lists filter m_volumes on
 * each call. Setters store first and emit second, so a directly connected slot reads the new
 * value. Announcements go through announcer(), which falls back to a silent one. Construction sets
 * up the operation objects and begins the first scan before it turns on the volume events and the
 * watchdog, since both can trigger a refresh.
 */
#include "monitor/DiskMonitorService.h"

#include "core/concurrency/Scheduler.h"
#include "monitor/DriveToolOperations.h"
#include "monitor/EjectAllDiskMonitorAdapter.h"
#include "monitor/EjectOperations.h"
#include "monitor/ReadWriteOperations.h"
#include "monitor/SleepGuardDiskMonitorAdapter.h"
#include "monitor/VolumeProbe.h"
#include "platform/VolumeEvents.h"
#include "services/hotkey/HotKeyService.h"
#include "services/sleepguard/SleepGuardService.h"

#include <algorithm>

DiskMonitorService::DiskMonitorService(QObject* parent)
    : DiskMonitorService(Options{}, parent)
{
}

// Members are initialised in the order the class declares them, not in the order listed here.
// m_options must be declared before the catalogue, the clock and the probe, which read it after
// options has been moved from. operationContext() runs while the object is still being built, so
// whatever it reads must be declared before the three operation objects.
DiskMonitorService::DiskMonitorService(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_catalogue(m_options.catalogue ? m_options.catalogue : std::make_shared<VolumeCatalogue>())
    , m_clock(m_options.clock ? m_options.clock : Scheduler::system())
    , m_probe(std::make_unique<VolumeProbe>(m_options.probeTimeout))
    , m_eject(std::make_unique<EjectOperations>(operationContext()))
    , m_readWrite(std::make_unique<ReadWriteOperations>(operationContext()))
    , m_driveTools(std::make_unique<DriveToolOperations>(operationContext()))
{
    setupDemoVolumes();
    beginScan();
    // With finishFirstScanLater set, the scan is only begun here and finishScan is left to a later
    // call; the steps below run in both cases.
    if (!m_options.finishFirstScanLater)
        finishScan();
    connectVolumeEvents();
    // The first check comes one interval of 2500 ms later on m_clock, not during construction.
    startStaleFuseWatchdog();
    SleepGuardService::shared().startMonitoring(std::make_shared<SleepGuardDiskMonitorAdapter>(this));
    HotKeyService::shared().registerMonitor(std::make_shared<EjectAllDiskMonitorAdapter>(this));
}

// Defaulted here because the unique_ptr members need the complete probe and operation types to
// delete them, and the includes above supply these.
DiskMonitorService::~DiskMonitorService() = default;

namespace {

// Drops every announcement, so that users of announcer() need no null check.
class SilentAnnouncer final : public MonitorAnnouncer {
public:
    void showVolumeMounted(const DiskVolume&, DiskMonitorService*, bool, const std::optional<QString>&, bool) override {}
    void showStatusBanner(const std::optional<QString>&, const QString&, const QString&, bool) override {}
    void showEjectConfirm(const QList<DiskVolume>&, qint64, DiskMonitorService*) override {}
};

} // namespace

// The resolver is asked again on each call, so the announcer may appear, change or go away between
// two announcements. Use the returned reference at once instead of keeping it.
MonitorAnnouncer& DiskMonitorService::announcer() const
{
    // Static because a reference to it leaves the function; it has no fields, so several services
    // can share it.
    static SilentAnnouncer silent;
    if (m_announcerResolver) {
        if (MonitorAnnouncer* announcer = m_announcerResolver())
            return *announcer;
    }
    return silent;
}

void DiskMonitorService::announceStatusBanner(const std::optional<QString>& eventLabel, const QString& title,
                                              const QString& subtitle, bool isSuccess)
{
    announcer().showStatusBanner(eventLabel, title, subtitle, isSuccess);
}

void DiskMonitorService::announceVolumeMounted(const DiskVolume& volume, bool autoActivated,
                                               const std::optional<QString>& eventLabel, bool replaceExisting)
{
    announcer().showVolumeMounted(volume, this, autoActivated, eventLabel, replaceExisting);
}

void DiskMonitorService::announceEjectConfirm(const QList<DiskVolume>& volumes, qint64 ghostCount)
{
    announcer().showEjectConfirm(volumes, ghostCount, this);
}

// ---- Published setters: each assignment is announced, also of an unchanged value. ----

void DiskMonitorService::setSelectedVolumeID(std::optional<QString> id)
{
    m_selectedVolumeID = std::move(id);
    Q_EMIT selectedVolumeIDChanged();
}

void DiskMonitorService::setIsBusyVolumeID(std::optional<QString> id)
{
    m_isBusyVolumeID = std::move(id);
    Q_EMIT isBusyVolumeIDChanged();
}

void DiskMonitorService::setStatusToast(std::optional<QString> text)
{
    m_statusToast = std::move(text);
    Q_EMIT statusToastChanged();
}

void DiskMonitorService::setRefreshSpinCount(int count)
{
    m_refreshSpinCount = count;
    Q_EMIT refreshSpinCountChanged();
}

void DiskMonitorService::setPopupSelectedVolumeID(std::optional<QString> id)
{
    m_popupSelectedVolumeID = std::move(id);
    Q_EMIT popupSelectedVolumeIDChanged();
}

// showToast calls this right after setStatusToast, so the text's signal goes out while the
// previous kind is still stored. Clearing a toast resets the text alone and leaves the last kind
// in place.
void DiskMonitorService::setStatusToastKind(ToastKind kind)
{
    m_statusToastKind = kind;
    Q_EMIT statusToastKindChanged();
}

void DiskMonitorService::setGhostPreviewVolumeID(std::optional<QString> id)
{
    m_ghostPreview.ghostPreviewVolumeID = std::move(id);
    Q_EMIT ghostPreviewVolumeIDChanged();
}

void DiskMonitorService::setGhostPreviewItems(QStringList items)
{
    m_ghostPreview.ghostPreviewItems = std::move(items);
    Q_EMIT ghostPreviewItemsChanged();
}

void DiskMonitorService::setIsLoadingGhostPreview(bool loading)
{
    m_ghostPreview.isLoadingGhostPreview = loading;
    Q_EMIT isLoadingGhostPreviewChanged();
}

void DiskMonitorService::setIsDemoModeEnabled(bool enabled)
{
    m_isDemoModeEnabled = enabled;
    Q_EMIT isDemoModeEnabledChanged();
    // The shown list depends on the flag, so it is rebuilt after the flag is stored. A slot on
    // isDemoModeEnabledChanged still finds the old m_volumes; volumesChanged reports the new ones.
    rebuildVolumesList();
}

void DiskMonitorService::setRenamingVolume(std::optional<DiskVolume> volume)
{
    m_renameSheet.renamingVolume = std::move(volume);
    Q_EMIT renamingVolumeChanged();
}

void DiskMonitorService::setRenameInputText(QString text)
{
    m_renameSheet.renameInputText = std::move(text);
    Q_EMIT renameInputTextChanged();
}

// Touches this one field: the wizard step, format, name and erase confirmation keep their values
// until their own setters run.
void DiskMonitorService::setFormattingVolume(std::optional<DiskVolume> volume)
{
    m_formatWizard.formattingVolume = std::move(volume);
    Q_EMIT formattingVolumeChanged();
}

void DiskMonitorService::setFormatWizardStep(int step)
{
    m_formatWizard.formatWizardStep = step;
    Q_EMIT formatWizardStepChanged();
}

void DiskMonitorService::setSelectedFormatType(FileSystemFormat format)
{
    m_formatWizard.selectedFormatType = format;
    Q_EMIT selectedFormatTypeChanged();
}

void DiskMonitorService::setFormatNewVolumeName(QString name)
{
    m_formatWizard.formatNewVolumeName = std::move(name);
    Q_EMIT formatNewVolumeNameChanged();
}

void DiskMonitorService::setShowAdvancedFormatOptions(bool show)
{
    m_formatWizard.showAdvancedFormatOptions = show;
    Q_EMIT showAdvancedFormatOptionsChanged();
}

void DiskMonitorService::setHasCheckedEraseConfirmation(bool checked)
{
    m_formatWizard.hasCheckedEraseConfirmation = checked;
    Q_EMIT hasCheckedEraseConfirmationChanged();
}

void DiskMonitorService::setIsFormattingInProgress(bool inProgress)
{
    m_formatWizard.isFormattingInProgress = inProgress;
    Q_EMIT isFormattingInProgressChanged();
}

void DiskMonitorService::setFormatFailureMessage(std::optional<QString> message)
{
    m_formatWizard.formatFailureMessage = std::move(message);
    Q_EMIT formatFailureMessageChanged();
}

// ---- The shown list and the selection ------------------------------------------------

void DiskMonitorService::rebuildVolumesList()
{
    m_volumes = m_catalogue->shownVolumes(m_isDemoModeEnabled);
    // Here m_selectedVolumeID may still name a volume that has left the list; a slot that calls
    // selectedVolume() now gets its fallback.
    Q_EMIT volumesChanged();

    // An unchanged selection is not assigned again.
    auto selection = VolumeCatalogue::selectionFor(m_volumes, m_selectedVolumeID);
    // "a" staying "a" returns here, and "a" becoming "b" is assigned. With no current selection
    // the setter runs even if the result is again none, so its signal is emitted then too.
    if (m_selectedVolumeID && selection == m_selectedVolumeID)
        return;
    setSelectedVolumeID(std::move(selection));
}

// The change goes to the catalogue because m_volumes is replaced on every rebuild, and an edit
// made there would be lost. References into m_volumes do not survive this call.
void DiskMonitorService::updateVolume(const QString& id, const std::function<void(DiskVolume&)>& mutation)
{
    m_catalogue->update(id, mutation);
    rebuildVolumesList();
}

const QSet<QString>& DiskMonitorService::autoMountingFingerprints() const
{
    return m_readWrite->autoMountingFingerprints();
}

// ---- Derived lists ------------------------------------------------------------------

namespace {

// Keeps the order of the input, on which selectedVolume() relies when it takes the first entry.
template <typename Predicate>
QList<DiskVolume> filtered(const QList<DiskVolume>& volumes, Predicate keep)
{
    QList<DiskVolume> result;
    for (const auto& volume : volumes)
        if (keep(volume))
            result.append(volume);
    return result;
}

} // namespace

// A volume flagged both external and a network share counts as a network volume only, so the
// external, network and internal lists never overlap.
QList<DiskVolume> DiskMonitorService::externalVolumes() const
{
    return filtered(m_volumes, [](const DiskVolume& v) { return v.isExternal && !v.isNetworkShare; });
}

QList<DiskVolume> DiskMonitorService::networkVolumes() const
{
    return filtered(m_volumes, [](const DiskVolume& v) { return v.isNetworkShare; });
}

QList<DiskVolume> DiskMonitorService::ejectableVolumes() const
{
    return filtered(m_volumes, [](const DiskVolume& v) { return v.isExternal || v.isNetworkShare; });
}

QList<DiskVolume> DiskMonitorService::internalVolumes() const
{
    return filtered(m_volumes, [](const DiskVolume& v) { return !v.isExternal && !v.isNetworkShare; });
}

// Returns a copy and leaves m_selectedVolumeID as it is. If the ID is unset or not listed, an
// internal A, a share N and an external E give E; without E they give N, and A alone gives A.
std::optional<DiskVolume> DiskMonitorService::selectedVolume() const
{
    if (m_selectedVolumeID) {
        for (const auto& volume : m_volumes)
            if (volume.id() == *m_selectedVolumeID)
                return volume;
    }
    for (const auto& list : {externalVolumes(), networkVolumes(), m_volumes})
        if (!list.isEmpty())
            return list.first();
    return std::nullopt;
}
