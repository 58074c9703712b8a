#pragma once

#include "core/model/DiskVolume.h"

#include <QObject>

#include <QCoroTask>

#include <optional>

class MonitorOperationContext;

// The eject operations of the disk monitor: the question before one volume goes, the eject
// itself (leftover files first when asked, then the unmount road of the volume's kind), the
// release of a volume another program keeps busy, and ejecting every drive. Each reports
// through a toast and, for the outcome of an eject, a notch banner; none fails towards its
// caller. Owned by the monitor; a task that resumes after it is gone does nothing more.
class EjectOperations final : public QObject {
    Q_OBJECT

public:
    explicit EjectOperations(MonitorOperationContext& context) : m_context(context) {}

    QCoro::Task<> confirmAndEject(DiskVolume volume, bool cleanGhostFirst);
    QCoro::Task<> ejectVolume(DiskVolume volume, bool cleanGhostFirst);
    QCoro::Task<> forceReleaseAndEject(DiskVolume volume);
    QCoro::Task<> ejectAllExternalVolumes(std::optional<bool> cleanGhostFirst);
    QCoro::Task<> requestEjectAll();
    QCoro::Task<> cleanAndEjectSelected();

private:
    void showSuccessReport(const QString& name, qint64 cleanedCount);
    void showFailureReport(const DiskVolume& volume, const std::optional<BlockingProcessInfo>& blocker);

    MonitorOperationContext& m_context;
};
