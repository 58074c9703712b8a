#pragma once

// Loop volumes a benchmark makes for itself (root only): images with a file system, attached to
// loop devices and mounted in a folder of the run; everything is undone when they go away.

#include "BenchTools.h"

#include "platform/ToolTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <optional>

namespace bench {

enum class Kind { kernel, fuse }; // ext4, or exFAT served by exfat-fuse

// The volumes of one configuration, on loop devices, mounted in a folder of this run;
// everything is undone when it goes away.
class LoopVolumes {
public:
    explicit LoopVolumes(QString folder) : m_folder(std::move(folder)) {}
    ~LoopVolumes()
    {
        const auto tools = platform::ToolTable::shared();
        for (const QString& point : QStringList(m_mounted))
            if (!unmount(point) && !run(tools->umount, {QStringLiteral("-l"), point}))
                std::fprintf(stderr, "could not unmount %s\n", qPrintable(point));
        for (const QString& device : m_devices)
            if (!run(tools->losetup, {QStringLiteral("-d"), device}))
                std::fprintf(stderr, "could not detach %s\n", qPrintable(device));
        for (const QString& file : m_files)
            QFile::remove(file);
        for (const QString& point : m_createdFolders)
            QDir().rmdir(point);
    }

    // Makes an image with a file system and attaches it; returns the device path.
    std::optional<QString> attach(Kind kind, const QString& label)
    {
        const QString image = m_folder + QLatin1Char('/') + label + QStringLiteral(".img");
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(8 * 1024 * 1024))
            return std::nullopt;
        file.close();
        m_files.append(image);
        const bool made = kind == Kind::fuse ? run(kMkfsExfat, {QStringLiteral("-L"), label, image})
                                             : run(kMkfsExt4, {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-L"), label, image});
        if (!made)
            return std::nullopt;
        QString device;
        if (!run(platform::ToolTable::shared()->losetup, {QStringLiteral("-f"), QStringLiteral("--show"), image}, &device))
            return std::nullopt;
        m_devices.append(device);
        return device;
    }

    QString folderFor(const QString& name)
    {
        const QString point = m_folder + QLatin1Char('/') + name;
        if (!QFileInfo::exists(point) && QDir().mkpath(point))
            m_createdFolders.append(point);
        return point;
    }

    bool mount(Kind kind, const QString& device, const QString& point)
    {
        const bool mounted = kind == Kind::fuse ? run(kMountExfat, {device, point})
                                                : run(platform::ToolTable::shared()->mount,
                                                      {QStringLiteral("-t"), QStringLiteral("ext4"), device, point});
        if (mounted)
            m_mounted.append(point);
        return mounted;
    }

    // The monitor's leftover-file measurement may still be walking the volume: a busy
    // unmount is tried again for a while.
    bool unmount(const QString& point)
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (run(platform::ToolTable::shared()->umount, {point})) {
                m_mounted.removeAll(point);
                return true;
            }
            QThread::msleep(100);
        }
        return false;
    }

    const QStringList& mounted() const { return m_mounted; }

private:
    QString m_folder;
    QStringList m_files;
    QStringList m_devices;
    QStringList m_mounted;
    QStringList m_createdFolders;
};

} // namespace bench
