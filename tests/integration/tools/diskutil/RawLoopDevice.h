#pragma once

#include "support/LoopVolume.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QThread>

#include <memory>

// A loop device over an image the test fills itself (an ext4 file system with special files,
// a partition table), for what LoopVolume does not make. Every mount of its nodes is taken
// down and the device detached when it goes, also after a failed test.
class RawLoopDevice {
public:
    // Attaches image; with partitions the kernel reads its partition table (loopNp1, ...).
    static std::unique_ptr<RawLoopDevice> attach(const QString& image, bool partitions, QString* error)
    {
        QStringList arguments{QStringLiteral("--find"), QStringLiteral("--show")};
        if (partitions)
            arguments.append(QStringLiteral("--partscan"));
        const auto run = runTool(QStringLiteral("/usr/sbin/losetup"), arguments + QStringList{image});
        if (run.exitStatus != 0 || !run.output.startsWith(QLatin1String("/dev/loop"))) {
            *error = QStringLiteral("losetup failed: ") + run.output;
            return nullptr;
        }
        std::unique_ptr<RawLoopDevice> device(new RawLoopDevice);
        device->m_node = run.output;
        device->m_image = image;
        return device;
    }

    ~RawLoopDevice() { detach(); }

    const QString& node() const { return m_node; }
    QString partition(int number) const { return m_node + QStringLiteral("p") + QString::number(number); }

    // Detaches once: only while the device is still backed by this test's image.
    void detach()
    {
        if (m_node.isEmpty())
            return;
        const auto backing = runTool(QStringLiteral("/usr/sbin/losetup"), {QStringLiteral("--noheadings"),
                                                                            QStringLiteral("--output"),
                                                                            QStringLiteral("BACK-FILE"), m_node});
        if (backing.exitStatus == 0 && backing.output.trimmed() == m_image) {
            for (const auto& point : mountPointsOfDisk())
                runTool(QStringLiteral("/usr/bin/umount"), {point});
            runTool(QStringLiteral("/usr/sbin/losetup"), {QStringLiteral("-d"), m_node});
        }
        m_node.clear();
    }

    // Mount points of the device and its partitions, from the kernel's table.
    QStringList mountPointsOfDisk() const
    {
        QStringList points;
        QFile table(QStringLiteral("/proc/self/mountinfo"));
        if (m_node.isEmpty() || !table.open(QIODevice::ReadOnly))
            return points;
        for (const auto& line : QString::fromUtf8(table.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const auto halves = line.split(QStringLiteral(" - "));
            if (halves.size() != 2)
                continue;
            const QString source = halves[1].section(QLatin1Char(' '), 1, 1);
            if (source == m_node || source.startsWith(m_node + QLatin1Char('p')))
                points.append(halves[0].section(QLatin1Char(' '), 4, 4).replace(QStringLiteral("\\040"), QStringLiteral(" ")));
        }
        return points;
    }

private:
    RawLoopDevice() = default;
    QString m_node;
    QString m_image;
};

// An empty image file of sizeMiB in the temporary folder, removed with the object.
struct ImageFile {
    QTemporaryFile file{QDir::tempPath() + QStringLiteral("/brindleaf-raw-XXXXXX.img")};
    bool make(int sizeMiB) { return file.open() && file.resize(qint64(sizeMiB) * 1024 * 1024) && file.flush(); }
    QString path() const { return file.fileName(); }
};
