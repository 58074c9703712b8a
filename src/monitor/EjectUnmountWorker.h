#pragma once

#include "core/model/BlockingProcessInfo.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// The blocking half of an eject: the chain of unmount commands with their time-outs and
// fallbacks, and the lookup of the process that keeps the volume busy when all of them
// failed. Runs on a worker thread; keeps no state.
namespace eject_worker {

struct UnmountRequest {
    bool isNetworkShare = false;
    QString mountPath;
    // A read/write engine mount the monitor recorded, or a folder of the temporary engine
    // root: such a mount is unmounted directly and its device ejected afterwards.
    bool isFuseMount = false;
    QString bsdName;
};

struct UnmountOutcome {
    bool ejected = false;
    // Only when not ejected, and only when a process holding the volume was found.
    std::optional<BlockingProcessInfo> blocker;

    bool operator==(const UnmountOutcome&) const = default;
};

inline constexpr std::chrono::milliseconds diskUtilityTimeout{5000};
inline constexpr std::chrono::milliseconds unmountTimeout{4000};
inline constexpr std::chrono::milliseconds deviceEjectTimeout{4000};
inline constexpr double blockerLookupTimeoutSeconds = 3.0;
// How long a force release waits for the ended process to let go of the volume.
inline constexpr std::chrono::milliseconds releaseWaitLimit{2000};

// Tries the road of the volume's kind, one step after another, until one unmounts it.
UnmountOutcome unmountVolume(const UnmountRequest& request);

// The root shell text that unmounts the volume, with every value quoted. `force` is left
// out for FUSE file systems: there the kernel answers a forced unmount of a busy volume by
// cutting the file system off from its driver, which fails the unmount all the same and
// leaves a dead mount that neither the programs using it nor the blocker lookup can read.
QString administratorUnmountCommand(const QString& umountPath, const QString& mountPath, bool force);

// Runs a tool with its output discarded, ended at the time-out. True on exit status 0.
bool runQuick(const QString& program, const QStringList& arguments, std::chrono::milliseconds timeout);

// Waits until the process no longer holds anything on the volume (it ended, or let go), or
// until the limit has passed. A signal only asks: the process may need a moment to close.
void waitUntilReleased(qint32 pid, const QString& mountPath, std::chrono::milliseconds limit);

} // namespace eject_worker
