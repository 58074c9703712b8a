#pragma once

#include "MonitorFixture.h"

#include "support/ManualScheduler.h"

#include "menubar/notch/NotchHUDController.h"
#include "platform/ToolTable.h"
#include "platform/fake/FakeBlockTopology.h"
#include "platform/fake/FakeEngineEnvironment.h"
#include "platform/fake/FakeSpeedTestFiles.h"
#include "platform/fake/ScriptedFolderPicker.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The disk monitor's drive tools over the fake platform: a machine whose system disk is vda
// and whose USB sticks are sdd and sde, folders of a temporary directory standing in for
// mounted volumes, a recording disk utility, a folder dialog that answers as scripted, and
// the notch panel on a clock that never moves.
class DriveToolsFixture : public MonitorFixture {
protected:
    static constexpr qint64 GB = 1000000000;

    void SetUp() override
    {
        MonitorFixture::SetUp();
        ASSERT_TRUE(root.isValid());
        rootPath = QFileInfo(root.path()).canonicalFilePath();
        topology = std::make_shared<platform::FakeBlockTopologySource>(platform::BlockTopology{
            .devices = {{.kernelName = "vda", .wholeDisk = "vda"},
                        {.kernelName = "sdd", .wholeDisk = "sdd"},
                        {.kernelName = "sdd1", .wholeDisk = "sdd"},
                        {.kernelName = "sde", .wholeDisk = "sde"},
                        {.kernelName = "sde1", .wholeDisk = "sde"}},
            .systemDevices = {"vda"},
        });
        platform::BlockTopologySource::install(topology);
        tools = std::make_shared<platform::ToolTable>();
        tools->diskutil = QStringLiteral("/opt/brindleaf/brindleaf-diskutil");
        platform::ToolTable::install(tools);
        engine = std::make_shared<platform::FakeEngineEnvironment>();
        platform::EngineEnvironment::install(engine);
        speedFiles = std::make_shared<platform::FakeSpeedTestFiles>();
        platform::SpeedTestFiles::install(speedFiles);
        picker = std::make_shared<platform::ScriptedFolderPicker>();
        platform::FolderPicker::install(picker);
        hudScheduler = std::make_shared<ManualScheduler>();
        NotchHUDController::resetSharedForTesting(hudScheduler);
    }

    void TearDown() override
    {
        MonitorFixture::TearDown();
        NotchHUDController::resetSharedForTesting();
    }

    // A folder of the temporary directory (made when missing), as a mounted exFAT stick.
    TestVolume stickAt(const QString& name, const QString& device = QStringLiteral("sdd1"), bool writable = true)
    {
        const QString path = rootPath + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return {.path = path, .source = QStringLiteral("/dev/") + device, .type = QStringLiteral("exfat"),
                .values = {.name = name, .totalCapacity = 32 * GB, .availableCapacity = GB, .isRemovable = true,
                           .isEjectable = true, .isInternal = false, .isLocal = true, .isReadOnly = !writable,
                           .formatDescription = QStringLiteral("ExFAT")},
                .userWritable = writable};
    }

    static TestVolume shareAt(const QString& path)
    {
        return {.path = path, .source = QStringLiteral("//nas/music"), .type = QStringLiteral("cifs"),
                .values = {.totalCapacity = 100 * GB, .availableCapacity = GB, .isLocal = false}};
    }

    static TestVolume internalAt(const QString& path)
    {
        return {.path = path, .source = QStringLiteral("/dev/vda"), .type = QStringLiteral("ext4"),
                .values = {.totalCapacity = 100 * GB, .availableCapacity = GB, .isRemovable = false,
                           .isEjectable = false, .isInternal = true, .isLocal = true}};
    }

    // Starts the monitor and records what it shows: every toast with its kind, every value
    // of the busy mark.
    DiskMonitorService& start()
    {
        auto& m = startMonitor();
        QObject::connect(&m, &DiskMonitorService::statusToastKindChanged, [this, &m] {
            if (m.statusToast())
                toasts.append({*m.statusToast(), m.statusToastKind()});
        });
        QObject::connect(&m, &DiskMonitorService::isBusyVolumeIDChanged,
                         [this, &m] { busyMarks.append(m.isBusyVolumeID().value_or(QStringLiteral("<none>"))); });
        return m;
    }

    // The scanned record at path, once the measurement after the scan has counted at least
    // `leftovers` leftover files on it.
    DiskVolume scannedVolume(const QString& path, qint64 leftovers = 0)
    {
        EXPECT_TRUE(waitUntil([&] {
            const DiskVolume* volume = scannedAt(path);
            return volume && volume->ghostFilesCount >= leftovers;
        })) << "no measured volume at " << path.toStdString();
        settle();
        const DiskVolume* volume = scannedAt(path);
        return volume ? *volume : DiskVolume({});
    }

    // The stored record with that id: the demo set first, then the scan list.
    std::optional<DiskVolume> recordWithID(const QString& id) const
    {
        for (const auto& volume : monitor->catalogue().demoVolumes())
            if (volume.id() == id)
                return volume;
        for (const auto& volume : monitor->catalogue().physicalVolumes())
            if (volume.id() == id)
                return volume;
        return std::nullopt;
    }

    template <typename T>
    static T run(QCoro::Task<T> task)
    {
        return QCoro::waitFor(std::move(task));
    }
    static void run(QCoro::Task<> task)
    {
        QCoro::waitFor(std::move(task));
        settle();
    }

    static void writeFile(const QString& path, const QByteArray& bytes = QByteArray(10, 'x'))
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }

    QStringList toastTexts() const
    {
        QStringList texts;
        for (const auto& [text, kind] : toasts)
            texts.append(text);
        return texts;
    }

    QTemporaryDir root;
    QString rootPath;
    std::shared_ptr<platform::FakeBlockTopologySource> topology;
    std::shared_ptr<platform::ToolTable> tools;
    std::shared_ptr<platform::FakeEngineEnvironment> engine;
    std::shared_ptr<platform::FakeSpeedTestFiles> speedFiles;
    std::shared_ptr<platform::ScriptedFolderPicker> picker;
    std::shared_ptr<ManualScheduler> hudScheduler;
    QList<std::pair<QString, ToastKind>> toasts;
    QStringList busyMarks;
};
