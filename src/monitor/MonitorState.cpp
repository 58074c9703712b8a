#include "monitor/DiskMonitorService.h"

#include "monitor/EjectAllDiskMonitorAdapter.h"
#include "core/concurrency/Scheduler.h"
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

DiskMonitorService::DiskMonitorService(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_clock(m_options.clock ? m_options.clock : Scheduler::system())
    , m_probe(std::make_unique<VolumeProbe>(m_options.probeTimeout))
{
    setupDemoVolumes();
    refreshPhysicalVolumes();
    connectVolumeEvents();
    startStaleFuseWatchdog();
    SleepGuardService::shared().startMonitoring(std::make_shared<SleepGuardDiskMonitorAdapter>(this));
    HotKeyService::shared().registerMonitor(std::make_shared<EjectAllDiskMonitorAdapter>(this));
}

DiskMonitorService::~DiskMonitorService() = default;

namespace {

class SilentAnnouncer final : public MonitorAnnouncer {
public:
    void showVolumeMounted(const DiskVolume&, DiskMonitorService*, bool, const std::optional<QString>&, bool) override {}
    void showStatusBanner(const std::optional<QString>&, const QString&, const QString&, bool) override {}
    void showEjectConfirm(const QList<DiskVolume>&, qint64, DiskMonitorService*) override {}
};

} // namespace

MonitorAnnouncer& DiskMonitorService::announcer() const
{
    static SilentAnnouncer silent;
    if (m_announcerResolver) {
        if (MonitorAnnouncer* announcer = m_announcerResolver())
            return *announcer;
    }
    return silent;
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

void DiskMonitorService::setStatusToastKind(ToastKind kind)
{
    m_statusToastKind = kind;
    Q_EMIT statusToastKindChanged();
}

void DiskMonitorService::setGhostPreviewVolumeID(std::optional<QString> id)
{
    m_ghostPreviewVolumeID = std::move(id);
    Q_EMIT ghostPreviewVolumeIDChanged();
}

void DiskMonitorService::setGhostPreviewItems(QStringList items)
{
    m_ghostPreviewItems = std::move(items);
    Q_EMIT ghostPreviewItemsChanged();
}

void DiskMonitorService::setIsLoadingGhostPreview(bool loading)
{
    m_isLoadingGhostPreview = loading;
    Q_EMIT isLoadingGhostPreviewChanged();
}

void DiskMonitorService::setIsDemoModeEnabled(bool enabled)
{
    m_isDemoModeEnabled = enabled;
    Q_EMIT isDemoModeEnabledChanged();
    rebuildVolumesList();
}

void DiskMonitorService::setRenamingVolume(std::optional<DiskVolume> volume)
{
    m_renamingVolume = std::move(volume);
    Q_EMIT renamingVolumeChanged();
}

void DiskMonitorService::setRenameInputText(QString text)
{
    m_renameInputText = std::move(text);
    Q_EMIT renameInputTextChanged();
}

void DiskMonitorService::setFormattingVolume(std::optional<DiskVolume> volume)
{
    m_formattingVolume = std::move(volume);
    Q_EMIT formattingVolumeChanged();
}

void DiskMonitorService::setFormatWizardStep(int step)
{
    m_formatWizardStep = step;
    Q_EMIT formatWizardStepChanged();
}

void DiskMonitorService::setSelectedFormatType(FileSystemFormat format)
{
    m_selectedFormatType = format;
    Q_EMIT selectedFormatTypeChanged();
}

void DiskMonitorService::setFormatNewVolumeName(QString name)
{
    m_formatNewVolumeName = std::move(name);
    Q_EMIT formatNewVolumeNameChanged();
}

void DiskMonitorService::setShowAdvancedFormatOptions(bool show)
{
    m_showAdvancedFormatOptions = show;
    Q_EMIT showAdvancedFormatOptionsChanged();
}

void DiskMonitorService::setHasCheckedEraseConfirmation(bool checked)
{
    m_hasCheckedEraseConfirmation = checked;
    Q_EMIT hasCheckedEraseConfirmationChanged();
}

void DiskMonitorService::setIsFormattingInProgress(bool inProgress)
{
    m_isFormattingInProgress = inProgress;
    Q_EMIT isFormattingInProgressChanged();
}

void DiskMonitorService::setFormatFailureMessage(std::optional<QString> message)
{
    m_formatFailureMessage = std::move(message);
    Q_EMIT formatFailureMessageChanged();
}

// ---- The shown list and the selection ------------------------------------------------

void DiskMonitorService::rebuildVolumesList()
{
    QList<DiskVolume> list;
    list.reserve(m_physicalVolumes.size() + (m_isDemoModeEnabled ? m_demoVolumes.size() : 0));
    for (const auto& volume : m_physicalVolumes)
        if (volume.isExternal)
            list.append(volume);
    if (m_isDemoModeEnabled)
        list.append(m_demoVolumes);
    for (const auto& volume : m_physicalVolumes)
        if (!volume.isExternal)
            list.append(volume);

    m_volumes = std::move(list);
    Q_EMIT volumesChanged();

    const auto hasID = [this](const QString& id) {
        return std::any_of(m_volumes.cbegin(), m_volumes.cend(), [&](const DiskVolume& v) { return v.id() == id; });
    };
    if (m_selectedVolumeID && hasID(*m_selectedVolumeID))
        return;

    const auto firstExternal = std::find_if(m_volumes.cbegin(), m_volumes.cend(),
                                            [](const DiskVolume& v) { return v.isExternal; });
    if (firstExternal != m_volumes.cend())
        setSelectedVolumeID(firstExternal->id());
    else if (!m_volumes.isEmpty())
        setSelectedVolumeID(m_volumes.first().id());
    else
        setSelectedVolumeID(std::nullopt);
}

void DiskMonitorService::updateVolume(const QString& id, const std::function<void(DiskVolume&)>& mutation)
{
    const auto matches = [&id](const DiskVolume& v) { return v.id() == id; };
    if (auto demo = std::find_if(m_demoVolumes.begin(), m_demoVolumes.end(), matches); demo != m_demoVolumes.end()) {
        mutation(*demo);
    } else if (auto scanned = std::find_if(m_physicalVolumes.begin(), m_physicalVolumes.end(), matches);
               scanned != m_physicalVolumes.end()) {
        mutation(*scanned);
    }
    rebuildVolumesList();
}

void DiskMonitorService::setCustomNTFSBSD(const QString& mountPath, const QString& bsdName)
{
    m_customNTFSBSDByMountPath.insert(mountPath, bsdName);
}

void DiskMonitorService::removeCustomNTFSBSD(const QString& mountPath)
{
    m_customNTFSBSDByMountPath.remove(mountPath);
}

// ---- Derived lists ------------------------------------------------------------------

namespace {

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
