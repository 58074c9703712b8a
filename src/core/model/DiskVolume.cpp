/*
 * Builds a volume value with its sizes clamped, and derives used space, state, display texts and
 * the icon name from the current fields at each call, so changes to the public fields show up at
 * once.
 */
#include "core/model/DiskVolume.h"

#include "core/settings/LanguageResolution.h"
#include "core/text/ByteCountFormatter.h"

#include <QLocale>

#include <algorithm>

// Members are initialised in declaration order, so the clamp of freeBytes can rely on the
// corrected totalBytes. A total of 0 with 50 free gives 1 and 1.
DiskVolume::DiskVolume(Fields f)
    : bsdName(std::move(f.bsdName))
    , name(std::move(f.name))
    , fileSystem(f.fileSystem)
    , mountPoint(std::move(f.mountPoint))
    , totalBytes(f.totalBytes < 1 ? 1 : f.totalBytes)
    , freeBytes(std::clamp<qint64>(f.freeBytes, 0, totalBytes))
    , isExternal(f.isExternal)
    , isNetworkShare(f.isNetworkShare)
    , networkSource(std::move(f.networkSource))
    , connectionBus(std::move(f.connectionBus))
    , mountState(f.mountState)
    , hasDirtyBit(f.hasDirtyBit)
    , blockingProcess(std::move(f.blockingProcess))
    , ghostFilesCount(f.ghostFilesCount)
    , ghostFilesBytes(f.ghostFilesBytes)
    , isSpotlightDisabled(f.isSpotlightDisabled)
    , isDemo(f.isDemo)
    , speedTestResult(std::move(f.speedTestResult))
    , m_id(std::move(f.id))
{
}

qint64 DiskVolume::usedBytes() const
{
    // Fields may change after construction: a total of 100 with 120 free counts as 0 used, not
    // -20.
    return std::max<qint64>(totalBytes - freeBytes, 0);
}

double DiskVolume::usedPercentage() const
{
    if (totalBytes <= 0)
        return 0;
    // A fraction from 0 to 1, not a percentage: a total of 200 with 50 free gives 0.75.
    return std::clamp(static_cast<double>(usedBytes()) / static_cast<double>(totalBytes), 0.0, 1.0);
}

bool DiskVolume::isMounted() const
{
    // The state alone is not enough; a volume without a mount point does not count as mounted.
    return mountState != VolumeMountState::unmounted && mountPoint.has_value();
}

bool DiskVolume::isWritable() const
{
    return mountState == VolumeMountState::mountedReadWrite;
}

QString DiskVolume::formattedTotal() const
{
    return formatFileByteCount(totalBytes, storedAppLanguage());
}

QString DiskVolume::formattedUsed() const
{
    return formatFileByteCount(usedBytes(), storedAppLanguage());
}

QString DiskVolume::formattedFree() const
{
    return formatFileByteCount(freeBytes, storedAppLanguage());
}

QString DiskVolume::formattedGhostBytes() const
{
    // A handful of tiny files still occupy at least one allocation block on the drive.
    return formatFileByteCount(std::max<qint64>(ghostFilesBytes, 4096), storedAppLanguage());
}

QString DiskVolume::iconSystemName() const
{
    // The order matters: a network share gets its icon whatever isExternal says, and the bus is
    // looked at only for external drives.
    if (isNetworkShare)
        return QStringLiteral("externaldrive.connected.to.line.below.fill");
    if (!isExternal)
        return QStringLiteral("internaldrive.fill");
    if (QLocale().toLower(connectionBus).contains(QLocale().toLower(QStringLiteral("SD"))))
        return QStringLiteral("sdcard.fill");
    return QStringLiteral("externaldrive.fill");
}
