#pragma once

#include "core/model/DiskVolume.h"

#include <QObject>

#include <QCoroTask>

class MonitorOperationContext;

// The drive tools of the disk monitor that act on a volume's files: leftover-file cleaning,
// the deep clean of a chosen folder, the indexing marker, the file manager and the speed
// test. Rename, the format wizard and the leftover-file preview belong to the sheets the
// monitor publishes. Owned by the monitor; a task that resumes after it is gone does nothing
// more.
class DriveToolOperations final : public QObject {
    Q_OBJECT

public:
    explicit DriveToolOperations(MonitorOperationContext& context) : m_context(context) {}

    QCoro::Task<> cleanGhostFiles(DiskVolume volume);
    QCoro::Task<> promptAndCleanSubfolder(DiskVolume volume);
    void toggleSpotlightIndexing(const DiskVolume& volume);
    void openInFinder(const DiskVolume& volume);
    QCoro::Task<> runSpeedTest(DiskVolume volume);

private:
    MonitorOperationContext& m_context;
};
