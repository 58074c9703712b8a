#pragma once

#include "core/model/BlockingProcessInfo.h"
#include "core/model/FileSystemFormat.h"
#include "core/model/SpeedTestResult.h"
#include "core/model/VolumeMountState.h"

#include <QString>

#include <optional>

// One mounted drive or network share, or a sample drive of the demo set. A plain value:
// copies handed to views, services or worker threads never change the monitor's list.
class DiskVolume {
public:
    // The fields in their declaration order, for designated initialisers:
    //   DiskVolume({.id = ..., .bsdName = ..., ...})
    struct Fields {
        QString id;
        QString bsdName;
        QString name;
        FileSystemFormat fileSystem = FileSystemFormat::other;
        std::optional<QString> mountPoint;
        qint64 totalBytes = 1;
        qint64 freeBytes = 0;
        bool isExternal = false;
        bool isNetworkShare = false;
        std::optional<QString> networkSource;
        QString connectionBus = QStringLiteral("USB 3.2");
        VolumeMountState mountState = VolumeMountState::unmounted;
        bool hasDirtyBit = false;
        std::optional<BlockingProcessInfo> blockingProcess;
        qint64 ghostFilesCount = 0;
        qint64 ghostFilesBytes = 0;
        bool isSpotlightDisabled = false;
        bool isDemo = false;
        std::optional<SpeedTestResult> speedTestResult;
    };

    // Clamps the sizes once: a total below 1 becomes 1, then the free bytes are kept
    // within 0 ... total. Later changes of the fields are not clamped.
    explicit DiskVolume(Fields fields);

    const QString& id() const { return m_id; }

    QString bsdName;
    QString name;
    FileSystemFormat fileSystem;
    std::optional<QString> mountPoint;
    qint64 totalBytes;
    qint64 freeBytes;
    bool isExternal;
    bool isNetworkShare;
    std::optional<QString> networkSource;
    QString connectionBus;
    VolumeMountState mountState;
    bool hasDirtyBit;
    std::optional<BlockingProcessInfo> blockingProcess;
    qint64 ghostFilesCount;
    qint64 ghostFilesBytes;
    bool isSpotlightDisabled;
    bool isDemo;
    std::optional<SpeedTestResult> speedTestResult;

    bool operator==(const DiskVolume&) const = default;

    qint64 usedBytes() const;
    double usedPercentage() const;
    bool isMounted() const;
    bool isWritable() const;
    QString formattedTotal() const;
    QString formattedUsed() const;
    QString formattedFree() const;
    QString formattedGhostBytes() const;
    QString iconSystemName() const;

private:
    QString m_id;
};
