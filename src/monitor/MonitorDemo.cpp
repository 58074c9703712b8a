#include "monitor/DiskMonitorService.h"

#include "core/settings/AppSettings.h"
#include "core/text/DistributionTrack.h"
#include "platform/VolumePaths.h"

// Three sample drives that show every state a card can have, for screenshots and for
// trying the application without hardware. They live in the volumes folder by name only;
// every operation simulates its outcome on them. Their device names are of a form no Linux
// kernel gives a device ("disk4s1"), so no road that goes by name can reach a real drive.
void DiskMonitorService::setupDemoVolumes()
{
    const QString folder = platform::volumesFolder() + QLatin1Char('/');
    const bool readWrite = supportsPrivilegedDiskOperations && AppSettings::shared().autoMountNTFSReadWrite();
    m_catalogue->setDemoVolumes({
        DiskVolume({.id = QStringLiteral("demo-ntfs-t7"),
                    .bsdName = QStringLiteral("disk4s1"),
                    .name = QStringLiteral("Samsung T7 Shield"),
                    .fileSystem = FileSystemFormat::ntfs,
                    .mountPoint = folder + QStringLiteral("Samsung T7 Shield"),
                    .totalBytes = 2000398934016,
                    .freeBytes = 1240120000000,
                    .isExternal = true,
                    .connectionBus = QStringLiteral("USB 3.2 Gen 2 (10 Gbps)"),
                    .mountState = readWrite ? VolumeMountState::mountedReadWrite : VolumeMountState::mountedReadOnly,
                    .hasDirtyBit = false,
                    .ghostFilesCount = 86,
                    .ghostFilesBytes = 18432000,
                    .isSpotlightDisabled = true,
                    .isDemo = true}),
        DiskVolume({.id = QStringLiteral("demo-ntfs-dirty"),
                    .bsdName = QStringLiteral("disk5s1"),
                    .name = QStringLiteral("WD My Passport Ultra"),
                    .fileSystem = FileSystemFormat::ntfs,
                    .mountPoint = folder + QStringLiteral("WD My Passport Ultra"),
                    .totalBytes = 1000204886016,
                    .freeBytes = 412500000000,
                    .isExternal = true,
                    .connectionBus = QStringLiteral("USB 3.0 SuperSpeed"),
                    .mountState = VolumeMountState::dirtyLocked,
                    .hasDirtyBit = true,
                    .ghostFilesCount = 24,
                    .ghostFilesBytes = 4194304,
                    .isSpotlightDisabled = false,
                    .isDemo = true}),
        DiskVolume({.id = QStringLiteral("demo-exfat-busy"),
                    .bsdName = QStringLiteral("disk6s1"),
                    .name = QStringLiteral("SanDisk Extreme Pro SD"),
                    .fileSystem = FileSystemFormat::exfat,
                    .mountPoint = folder + QStringLiteral("SanDisk Extreme Pro SD"),
                    .totalBytes = 512110190592,
                    .freeBytes = 198400000000,
                    .isExternal = true,
                    .connectionBus = QStringLiteral("Thunderbolt SDXC Reader"),
                    .mountState = VolumeMountState::mountedReadWrite,
                    .hasDirtyBit = false,
                    .ghostFilesCount = 142,
                    .ghostFilesBytes = 34603008,
                    .isSpotlightDisabled = true,
                    .isDemo = true}),
    });
}
