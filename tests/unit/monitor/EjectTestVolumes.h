#pragma once

#include "ReadWriteEjectFixture.h"

#include <QFile>

#include <algorithm>

// Volumes for the eject tests, each mounted at a real folder so that leftover files can be
// cleaned and the blocker lookup can run.
class EjectFixture : public ReadWriteEjectFixture {
protected:
    static constexpr qint64 GB = 1000000000;

    static TestVolume drive(const QString& path, const QString& device, const QString& name, bool writable = true)
    {
        return {.path = path,
                .source = QStringLiteral("/dev/") + device,
                .type = QStringLiteral("vfat"),
                .values = {.name = name, .totalCapacity = 64 * GB, .availableCapacity = GB, .isRemovable = true,
                           .isEjectable = true, .isInternal = false, .isLocal = true,
                           .formatDescription = QStringLiteral("MS-DOS (FAT32)")},
                .trulyWritable = writable};
    }

    static TestVolume share(const QString& path, const QString& name, bool writable = true)
    {
        return {.path = path,
                .source = QStringLiteral("//nas/") + name,
                .type = QStringLiteral("cifs"),
                .values = {.name = name, .totalCapacity = 64 * GB, .availableCapacity = GB, .isLocal = false,
                           .isReadOnly = false, .formatDescription = QStringLiteral("SMB")},
                .userWritable = writable};
    }

    static TestVolume systemDisk()
    {
        return {.path = QStringLiteral("/"),
                .source = QStringLiteral("/dev/vda"),
                .type = QStringLiteral("ext4"),
                .values = {.name = QStringLiteral("System"), .totalCapacity = 64 * GB, .isInternal = true, .isLocal = true,
                           .formatDescription = QStringLiteral("ext4")}};
    }

    // The volumes the system lists; an eject that works takes its volume out of the list, as
    // the real unmount would.
    void mount(QList<TestVolume> volumes)
    {
        std::lock_guard lock(m_mountedMutex);
        m_mounted = std::move(volumes);
        setVolumes(m_mounted);
    }
    void takeOffTheList(const QString& path)
    {
        std::lock_guard lock(m_mountedMutex);
        m_mounted.erase(std::remove_if(m_mounted.begin(), m_mounted.end(), [&](const TestVolume& v) { return v.path == path; }),
                        m_mounted.end());
        setVolumes(m_mounted);
    }
    // Whatever unmounts a volume (the desktop's eject, umount, the disk utility) takes it off
    // the list and is remembered in `unmountedPaths` (from this call on).
    void unmountsTakeVolumesOffTheList()
    {
        {
            std::lock_guard lock(m_mountedMutex);
            m_unmountedPaths.clear();
        }
        ejector->setHandler([this](const QString& path) {
            unmounted(path);
            return true;
        });
        setOnCommand([this](const platform::ProcessRequest& r) {
            const bool unmounts = r.program == tools->umount
                || (r.program == tools->diskutil && r.arguments.value(0) == QLatin1String("unmount"));
            if (unmounts && !r.arguments.isEmpty())
                unmounted(r.arguments.last());
        });
    }
    QStringList unmountedPaths() const
    {
        std::lock_guard lock(m_mountedMutex);
        return m_unmountedPaths;
    }

    static void writeLeftovers(const QString& folder, const QStringList& names)
    {
        for (const auto& name : names) {
            QFile file(folder + QLatin1Char('/') + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
    }
    static bool exists(const QString& folder, const QString& name) { return QFileInfo::exists(folder + QLatin1Char('/') + name); }

    // Every value the busy mark took, in order ("-" for none).
    void recordBusyMarks(DiskMonitorService& m)
    {
        QObject::connect(&m, &DiskMonitorService::isBusyVolumeIDChanged, &m,
                         [this, &m] { busyMarks.append(m.isBusyVolumeID().value_or(QStringLiteral("-"))); });
    }

    // Runs the task to its end, moving the monitor's clock along for the demo drives' pauses.
    template <typename T>
    void finishWithClock(QCoro::Task<T>&& task)
    {
        for (int step = 0; step < 400 && !task.isReady(); ++step) {
            clock->advance(std::chrono::milliseconds(50));
            settle();
        }
        finish(std::move(task));
    }

    QStringList busyMarks;

private:
    void unmounted(const QString& path)
    {
        takeOffTheList(path);
        std::lock_guard lock(m_mountedMutex);
        m_unmountedPaths.append(path);
    }

    mutable std::recursive_mutex m_mountedMutex;
    QList<TestVolume> m_mounted;
    QStringList m_unmountedPaths;
};
