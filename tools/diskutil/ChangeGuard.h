#pragma once

#include "BlockDevice.h"
#include "DiskUtilOperations.h"

#include "platform/BlockTopology.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <variant>

namespace diskutil {

// Why a rename or erase ("relabel", "erase") must not touch this device, or nothing when it
// may: a device on a disk that carries the running system (the safety test of the
// application, repeated here as a second lock), or one that something else is built on.
// Pure.
std::optional<QString> refusalToChange(const BlockDevice& device, const QString& action,
                                       const platform::BlockTopology& topology, const QStringList& holders);

// The device behind node, checked with refusalToChange against the machine's topology.
std::variant<BlockDevice, QString> deviceSafeToChange(const QString& node, const QString& action);

// What was mounted from the device before a change took it down.
struct TakenDown {
    QStringList mountPoints;
    bool wasReadOnly = false;
};

// Unmounts every mount of the device (never lazily) and waits until no program keeps the
// device open any more, so a FUSE driver that is still finishing cannot write behind the
// change. The failure names the mount or the reason.
std::variant<TakenDown, ToolOutcome> takeDown(const BlockDevice& device);

// Mounts the device again under the volumes folder; the new mount point on success.
ToolOutcome bringUp(const BlockDevice& device, bool readOnly);

} // namespace diskutil
