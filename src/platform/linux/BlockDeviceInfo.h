#pragma once

#include <QString>

#include <optional>

namespace platform {

// What sysfs and the device's own superblock tell about one block device. Reading the
// superblock needs read access to the device node (root, or the disk group); without it the
// label, type and UUID come from the /dev/disk/by-* links where udev keeps them.
struct BlockDeviceInfo {
    QString kernelName;           // "sdb1", "loop3", "dm-0"
    bool isRemovable = false;     // the disk's removable flag (card readers, optical drives)
    bool isEjectable = false;     // on a bus a user unplugs: USB, FireWire, Thunderbolt, MMC/SD, or a loop device
    std::optional<QString> label;
    std::optional<QString> type;  // blkid's type: "ntfs", "exfat", "vfat", "ext4", ...
    std::optional<QString> version; // the type's version where blkid tells it ("FAT32", "FAT16")
    std::optional<QString> uuid;
    bool fromSuperblock = true;   // false: label and type came from the mounted file system
    // Asked anew on every call: false for a loop device whose image has been detached (its
    // node stays, with no size).
    bool isAttached = true;
};

// The device behind a node path such as "/dev/sdb1"; nothing when it is not a block device.
// The kernel's type of its mount ("fuseblk", "vfat"), when known, narrows the probe.
// A kernel file system's mount gives its device number (mountedDevice): the node need not be
// looked up then. Given also where it is mounted (mountPoint), most kernel file systems tell
// their label themselves, so the device is not read (needing no read access to it either):
// the type is then the mount's and the UUID is not known. A call without mountPoint always
// has the UUID where the superblock has one.
std::optional<BlockDeviceInfo> blockDeviceInfo(const QString& devicePath, const QString& mountType = {},
                                               quint64 mountedDevice = 0, const QString& mountPoint = {});

// The kernel name of the block device behind a node path, without reading the device.
std::optional<QString> kernelNameOfDevice(const QString& devicePath);

// Whether the block device at a node path is there: its node exists and, for a loop
// device, an image is still attached (a detached loop keeps its node but has no size).
bool isBlockDevicePresent(const QString& devicePath);

// blkid's type as the system's format description ("Windows NT File System (NTFS)", "ExFAT",
// "MS-DOS (FAT32)", ...); other types are given as they are.
QString formatDescriptionForType(const QString& blkidType, const std::optional<QString>& fatVersion = std::nullopt);

} // namespace platform
