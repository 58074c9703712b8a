#pragma once

#include "core/model/DiskVolume.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <optional>

class MonitorOperationContext;
struct ServiceError;

// The read/write mounting operations of the disk monitor: the user's switch between the
// system's read-only mount and the NTFS engine's read/write mount, the repair of a volume
// Windows left flagged, the remount, and the reaction to a newly mounted volume (the
// automatic read/write mount of a trusted NTFS volume, and the notch panel's announcement).
// Owned by the monitor; a task that resumes after it is gone does nothing more.
class ReadWriteOperations final : public QObject {
    Q_OBJECT

public:
    explicit ReadWriteOperations(MonitorOperationContext& context) : m_context(context) {}

    QCoro::Task<> toggleReadWriteMode(DiskVolume volume);
    QCoro::Task<> repairDirtyVolume(DiskVolume volume);
    QCoro::Task<> remountVolume(DiskVolume volume);
    QCoro::Task<> handleVolumeDidMount(std::optional<QUrl> url);

    // Trusted keys whose automatic read/write mount is running.
    const QSet<QString>& autoMountingFingerprints() const { return m_autoMountingFingerprints; }

private:
    std::optional<DiskVolume> listedVolume(const QString& id) const;
    void markReadWrite(const QString& id, const QString& mountPath);
    void applyUserReadWriteMount(const DiskVolume& volume, const QString& mountPath, const QString& toast,
                                 const QString& cardLabel);
    void rememberBlocker(const QString& id, const ServiceError& failure);
    void reportMountFailure(const QString& label, const DiskVolume& volume, const ServiceError& failure);

    MonitorOperationContext& m_context;
    QSet<QString> m_autoMountingFingerprints;
    // The trusted keys the user switched to read-only in this run. The system's mount after
    // that switch must not bring the automatic read/write mount back; a key leaves when the
    // user mounts that volume read/write again.
    QSet<QString> m_userReadOnlyFingerprints;
};
