#pragma once

#include "core/model/DiskVolume.h"
#include "core/model/ToastKind.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Scheduler;
class VolumeCatalogue;

// What an operation object of the disk monitor (eject, read/write mounting, drive tools)
// may do to the monitor: read the shown list, take the busy slot, change a stored record,
// rescan, and tell the person. The monitor implements it; the operations never see the
// rest of it. GUI thread only.
class MonitorOperationContext {
public:
    virtual ~MonitorOperationContext() = default;

    virtual const QList<DiskVolume>& volumes() const = 0;
    virtual QList<DiskVolume> ejectableVolumes() const = 0;
    virtual std::optional<DiskVolume> selectedVolume() const = 0;

    virtual void setIsBusyVolumeID(std::optional<QString> id) = 0;
    virtual void updateVolume(const QString& id, const std::function<void(DiskVolume&)>& mutation) = 0;
    virtual void refreshPhysicalVolumes() = 0;
    virtual VolumeCatalogue& mutableCatalogue() = 0;
    virtual QString volumeFingerprint(const DiskVolume& volume) const = 0;

    virtual void showToast(const QString& message, std::optional<ToastKind> kind = std::nullopt) = 0;
    // The notch panel's announcements; the card's buttons call back into the monitor.
    virtual void announceStatusBanner(const std::optional<QString>& eventLabel, const QString& title,
                                      const QString& subtitle, bool isSuccess) = 0;
    virtual void announceVolumeMounted(const DiskVolume& volume, bool autoActivated,
                                       const std::optional<QString>& eventLabel, bool replaceExisting) = 0;
    virtual void announceEjectConfirm(const QList<DiskVolume>& volumes, qint64 ghostCount) = 0;

    virtual Scheduler& scheduler() = 0;
};
