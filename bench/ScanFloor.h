#pragma once

// The least work that gives the answer the volume scan gives, as a yardstick beside the bare
// minimum (which lists the volumes with their capacities only): the mount table read once,
// then for each volume, on one thread and with nothing kept from an earlier call, the system
// calls that tell what the list shows of it. No time-out guards a call, so a hung share would
// hang it: it is a floor to measure against, not a design.
//
// Per volume: statfs (capacities, read-only); the device's sysfs link (kernel name, bus); the
// disk's removable flag, found through whether the device is a partition (the loop driver
// sets none, so a loop is not asked); the label:
// asked of a kernel file system's mount, else read from the superblock with libblkid, probing
// the types a FUSE block mount can hold; and whether the user may write there.

#include "platform/linux/MountInfoReader.h"
#include "platform/linux/Superblock.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

namespace bench {

namespace floor_detail {

inline bool readsOne(int folder, const char* path)
{
    const int fd = ::openat(folder, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char value[32];
    const bool read = ::read(fd, value, sizeof value) > 0;
    ::close(fd);
    return read;
}

} // namespace floor_detail

// Returns how many volumes it could tell in full; the caller checks that it is all of them.
inline int sameAnswerFloor(const QStringList& paths)
{
    using namespace floor_detail;
    const auto entries = platform::readMountInfo(QStringLiteral("/proc/self/mountinfo"));
    if (!entries)
        return 0;
    QHash<QString, const platform::MountEntry*> byPath;
    for (const auto& entry : *entries)
        byPath.insert(entry.mountPoint, &entry); // the topmost mount at a point comes last
    static const QStringList fuseTypes{QStringLiteral("ntfs"), QStringLiteral("exfat"), QStringLiteral("vfat")};
    int told = 0;
    for (const QString& path : paths) {
        const QByteArray point = QFile::encodeName(path);
        struct statfs capacities {};
        if (::statfs(point.constData(), &capacities) != 0)
            continue;
        const platform::MountEntry* entry = byPath.value(path);
        if (!entry)
            continue;
        const bool onDevice = entry->source.startsWith(QLatin1String("/dev/"));
        if (!onDevice) { // a network or device-less file system: no device to ask about
            ::access(point.constData(), W_OK);
            ++told;
            continue;
        }
        dev_t device = static_cast<dev_t>(entry->deviceNumber);
        const bool fuse = entry->fileSystemType.startsWith(QLatin1String("fuse"));
        if (fuse || major(device) == 0) {
            struct stat node {};
            if (::stat(QFile::encodeName(entry->source).constData(), &node) != 0 || !S_ISBLK(node.st_mode))
                continue;
            device = node.st_rdev;
        }
        char name[32];
        std::snprintf(name, sizeof name, "/sys/dev/block/%u:%u", major(device), minor(device));
        char link[PATH_MAX];
        if (::readlink(name, link, sizeof link) <= 0)
            continue;
        // Only a disk's flag says removable; the loop driver sets none, so a loop is not asked.
        if (major(device) != 7) {
            const int folder = ::open(name, O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (folder < 0)
                continue;
            readsOne(folder, ::faccessat(folder, "partition", F_OK, 0) == 0 ? "../removable" : "removable");
            ::close(folder);
        }

        bool labelled = false;
        if (!fuse) {
            const int root = ::open(point.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            char label[FSLABEL_MAX + 1] = {};
            labelled = root >= 0 && ::ioctl(root, FS_IOC_GETFSLABEL, label) == 0;
            if (root >= 0)
                ::close(root);
        }
        if (!labelled)
            labelled = platform::probeSuperblock(entry->source, fuse ? fuseTypes : QStringList{entry->fileSystemType}).probed;
        ::access(point.constData(), W_OK);
        told += labelled;
    }
    return told;
}

} // namespace bench
