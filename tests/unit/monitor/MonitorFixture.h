#pragma once

#include <QFile>

#include <sys/stat.h>

#include "support/ManualScheduler.h"

#include "support/PlatformFixture.h"
#include "support/WaitUntil.h"
#include "monitor/DiskMonitorService.h"
#include "menubar/notch/NotchHUDController.h"
#include "platform/fake/FakeMountTable.h"
#include "platform/fake/FakeMountedVolumeList.h"
#include "platform/fake/FakeVolumeEvents.h"
#include "platform/fake/RecordingProcessRunner.h"
#include "platform/fake/RecordingWorkspace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <memory>

// One mounted volume as the fake platform describes it.
struct TestVolume {
    QString path;
    QString source;
    QString type;
    platform::VolumeResourceValues values;
    bool trulyWritable = true;  // files can really be created there (a drive's mount is read-write)
    bool userWritable = true;   // the current user may write there
    std::optional<QString> uuid;
    bool valuesReadable = true;
};

inline QString describe(const DiskVolume& v)
{
    return QStringList{v.id(),
                       v.bsdName,
                       v.name,
                       rawValue(v.fileSystem),
                       v.mountPoint.value_or(QStringLiteral("<none>")),
                       QString::number(v.totalBytes),
                       QString::number(v.freeBytes),
                       v.isExternal ? QStringLiteral("external") : QStringLiteral("not-external"),
                       v.isNetworkShare ? QStringLiteral("share") : QStringLiteral("drive"),
                       v.networkSource.value_or(QStringLiteral("<no source>")),
                       v.connectionBus,
                       rawValue(v.mountState)}
        .join(QLatin1String(" | "));
}

// The disk monitor over a fake volume list, fake events, a recording process runner and a
// clock the test moves by hand.
class MonitorFixture : public PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        volumeList = std::make_shared<platform::FakeMountedVolumeList>();
        events = std::make_shared<platform::FakeVolumeEvents>();
        mountTable = std::make_shared<platform::FakeMountTable>();
        runner = std::make_shared<platform::RecordingProcessRunner>();
        workspace = std::make_shared<platform::RecordingWorkspace>();
        clock = std::make_shared<ManualScheduler>();
        hudScheduler = std::make_shared<ManualScheduler>();
        NotchHUDController::resetSharedForTesting(hudScheduler);
        platform::MountedVolumeList::install(volumeList);
        platform::VolumeEvents::install(events);
        platform::MountTable::install(mountTable);
        platform::ProcessRunner::install(runner);
        platform::Workspace::install(workspace);
    }

    void TearDown() override
    {
        volumeList->releaseHungVolumes();
        monitor.reset();
        // Let measurements that were still running come back to their (gone) monitor.
        settle();
        NotchHUDController::resetSharedForTesting();
        PlatformFixture::TearDown();
    }

    DiskMonitorService& startMonitor(std::chrono::milliseconds probeTimeout = std::chrono::milliseconds(2000))
    {
        catalogue = std::make_shared<VolumeCatalogue>();
        monitor = std::make_unique<DiskMonitorService>(
            DiskMonitorService::Options{.clock = clock, .catalogue = catalogue, .probeTimeout = probeTimeout});
        monitor->setAnnouncer(NotchHUDController::announcerResolver());
        return *monitor;
    }

    // The fake volume list and the mount table the engine's writability test reads.
    void setVolumes(const QList<TestVolume>& volumes)
    {
        QList<platform::FakeMountedVolumeList::Volume> listed;
        QList<platform::MountEntry> entries{{.id = 1, .source = QStringLiteral("/dev/vda"), .mountPoint = QStringLiteral("/"),
                                             .fileSystemType = QStringLiteral("ext4")}};
        int id = 2;
        for (const auto& volume : volumes) {
            // A drive's writability is its mount's own read-only flag, as statfs reports it.
            auto values = volume.values;
            if (values.isLocal != false && !volume.trulyWritable)
                values.isReadOnly = true;
            else if (values.isLocal != false && !values.isReadOnly)
                values.isReadOnly = false;
            listed.append({.mount = {.path = volume.path,
                                     .source = volume.source,
                                     .typeName = volume.type,
                                     .isLocal = values.isLocal.value_or(true),
                                     .isReadOnly = values.isReadOnly.value_or(false)},
                           .values = volume.valuesReadable ? std::optional(values) : std::nullopt,
                           .writableByUser = volume.userWritable,
                           .uuid = volume.uuid});
            // A volume that is a real folder of the test carries the device number its files
            // have, as a mount's files do.
            struct stat info {};
            const quint64 device = ::stat(QFile::encodeName(volume.path).constData(), &info) == 0 ? info.st_dev : 0;
            if (volume.path != QLatin1String("/"))
                entries.append({.id = id++, .source = volume.source, .mountPoint = volume.path, .fileSystemType = volume.type,
                                .deviceNumber = device});
            mountTable->setStats(volume.path, platform::FileSystemStats{.totalBytes = 1, .readOnly = !volume.trulyWritable});
        }
        mountTable->setEntries(entries);
        volumeList->setVolumes(listed);
    }

    const DiskVolume* scannedAt(const QString& path) const
    {
        for (const auto& volume : monitor->catalogue().physicalVolumes())
            if (volume.mountPoint == path)
                return &volume;
        return nullptr;
    }

    // Runs the event loop until the condition holds (or the time is up).
    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        return ::waitUntil(condition, timeoutMs);
    }

    static void settle()
    {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
    }

    std::shared_ptr<platform::FakeMountedVolumeList> volumeList;
    std::shared_ptr<platform::FakeVolumeEvents> events;
    std::shared_ptr<platform::FakeMountTable> mountTable;
    std::shared_ptr<platform::RecordingProcessRunner> runner;
    std::shared_ptr<platform::RecordingWorkspace> workspace;
    std::shared_ptr<ManualScheduler> clock;
    // The monitor's stored records, for seeding what an earlier run left behind.
    std::shared_ptr<VolumeCatalogue> catalogue;
    std::shared_ptr<ManualScheduler> hudScheduler;
    std::unique_ptr<DiskMonitorService> monitor;
};
