#pragma once

#include "platform/PlatformSlot.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace platform {

// What the desktop's disk daemon knows of one block device.
struct UDisksBlock {
    QString kernelName;      // "sdb1", "loop3"
    QString fileSystemType;  // its probe of the contents: "exfat", "vfat", "ntfs", ...; empty when none
    QString label;
    QString fileSystemVersion; // "FAT32", "1.0", ... as probed; may be empty
    bool hasFileSystem = false; // it offers the file-system calls (mount, unmount, relabel)
    QStringList mountPoints;    // as the daemon sees them; empty when not mounted
};

// Why the daemon did not do what was asked. The message is the daemon's own words.
struct UDisksFailure {
    enum class Kind {
        notAuthorized, // the system's policy refused the caller
        notSupported,  // the daemon cannot do this here (e.g. relabel a mounted exFAT volume)
        busy,          // the file system is in use
        notMounted,
        unknownDevice, // the daemon does not manage this device
        noAnswer,      // the daemon did not answer in time, or the bus went away
        other,
    };
    Kind kind = Kind::other;
    QString message;
};

template <typename T>
using UDisksAnswer = std::variant<T, UDisksFailure>;

// The disk daemon of the desktop (UDisks2 on the system bus). It mounts, unmounts, relabels
// and formats the user's removable drives with the system's policy deciding who may: no
// password and no root for what the desktop lets its user do. No call asks the user
// anything (a policy that would need a password is a refusal) and every call has a time-out.
// Blocking: call it from a worker thread or a command-line tool.
class UDisksClient {
public:
    virtual ~UDisksClient() = default;

    // The daemon is on the system bus, or the bus starts it on the first call.
    virtual bool isRunning() = 0;

    virtual UDisksAnswer<UDisksBlock> blockDevice(const QString& kernelName) = 0;

    // Mounts the file system with the mount options given (comma-separated); the daemon
    // chooses the mount point and returns it.
    virtual UDisksAnswer<QString> mount(const QString& kernelName, const QString& options) = 0;
    // Never lazy: a file system in use stays mounted and the answer is busy.
    virtual std::optional<UDisksFailure> unmount(const QString& kernelName) = 0;
    virtual std::optional<UDisksFailure> setLabel(const QString& kernelName, const QString& label) = 0;
    // Writes a new, empty file system of the daemon's type name ("exfat", "vfat", "ntfs").
    virtual std::optional<UDisksFailure> format(const QString& kernelName, const QString& type,
                                                const QString& label) = 0;
    // Lets go of the device the block device lives on, once nothing on it is mounted: a loop
    // device is detached, a drive powered off. unknownDevice when it is neither.
    virtual std::optional<UDisksFailure> letGoOfDevice(const QString& kernelName) = 0;

    static std::shared_ptr<UDisksClient> shared() { return PlatformSlot<UDisksClient>::get(); }
    static void install(std::shared_ptr<UDisksClient> c) { PlatformSlot<UDisksClient>::install(std::move(c)); }
};

} // namespace platform
