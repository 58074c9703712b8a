#pragma once

#include "core/model/DiskVolume.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class DiskMonitorService;

// Where the disk monitor announces what a person should notice: a newly mounted volume, the
// outcome of an operation, the question before every drive is ejected. The menu-bar layer
// implements it with the notch panel; the monitor knows nothing of how it is drawn, and
// without an announcer nothing is shown. Called on the GUI thread only.
class MonitorAnnouncer {
public:
    virtual ~MonitorAnnouncer() = default;

    // Adds the volume to the card on screen or starts a new one; the card's buttons call
    // back into `monitor`.
    virtual void showVolumeMounted(const DiskVolume& volume, DiskMonitorService* monitor, bool autoActivated,
                                   const std::optional<QString>& eventLabel, bool replaceExisting) = 0;
    virtual void showStatusBanner(const std::optional<QString>& eventLabel, const QString& title,
                                  const QString& subtitle, bool isSuccess) = 0;
    // The question before ejecting every drive.
    virtual void showEjectConfirm(const QList<DiskVolume>& volumes, qint64 ghostCount, DiskMonitorService* monitor) = 0;
};

// Looked up at every announcement, so the announcer may be made on first use and replaced
// (tests start the panel afresh) without the monitor holding a stale pointer.
using MonitorAnnouncerResolver = std::function<MonitorAnnouncer*()>;
