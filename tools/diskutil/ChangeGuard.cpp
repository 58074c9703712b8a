#include "ChangeGuard.h"

#include "ToolSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <sys/stat.h>

namespace diskutil {

namespace {

constexpr int kReleaseChecks = 100;
constexpr unsigned long kReleaseCheckIntervalMs = 30;

// Some process other than this one has the block device open.
bool isHeldOpen(quint64 deviceNumber)
{
    const QDir proc(QStringLiteral("/proc"));
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (pid == self || pid.toLongLong() <= 0)
            continue;
        const QDir fds(proc.filePath(pid) + QStringLiteral("/fd"));
        for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            struct stat info {};
            if (::stat(QFile::encodeName(fds.filePath(fd)).constData(), &info) == 0 && S_ISBLK(info.st_mode)
                && info.st_rdev == deviceNumber)
                return true;
        }
    }
    return false;
}

} // namespace

std::optional<QString> refusalToChange(const BlockDevice& device, const QString& action,
                                       const platform::BlockTopology& topology, const QStringList& holders)
{
    if (!topology.isComplete)
        return QStringLiteral("refusing to %1 %2: the disks that carry the running system cannot all be found")
            .arg(action, device.node);
    if (platform::isOnSystemDisk(topology, device.kernelName))
        return QStringLiteral("refusing to %1 %2: it is on a disk that carries the running system")
            .arg(action, device.node);
    if (!holders.isEmpty())
        return QStringLiteral("refusing to %1 %2: it is in use by %3")
            .arg(action, device.node, holders.join(QStringLiteral(", ")));
    return std::nullopt;
}

std::variant<BlockDevice, QString> deviceSafeToChange(const QString& node, const QString& action)
{
    const auto found = findBlockDevice(node);
    if (const auto* why = std::get_if<QString>(&found))
        return *why;
    const auto& device = std::get<BlockDevice>(found);
    if (auto refusal = refusalToChange(device, action, platform::BlockTopologySource::shared()->topology(),
                                       holdersOf(device.kernelName)))
        return *refusal;
    return device;
}

std::variant<TakenDown, ToolOutcome> takeDown(const BlockDevice& device)
{
    TakenDown state;
    state.mountPoints = mountPointsOf(device, platform::MountTable::shared()->entries());
    if (!state.mountPoints.isEmpty())
        if (const auto entry = mountAt(state.mountPoints.first()))
            state.wasReadOnly = entry->readOnly;
    for (const QString& mountPoint : state.mountPoints) {
        const ToolOutcome outcome = run(UnmountCommand{.target = mountPoint});
        if (!outcome.succeeded)
            return outcome;
    }
    for (int check = 0; check < kReleaseChecks; ++check) {
        if (!isHeldOpen(device.deviceNumber))
            return state;
        QThread::msleep(kReleaseCheckIntervalMs);
    }
    return ToolOutcome::failed(QStringLiteral("%1 is still open in another program").arg(device.node));
}

ToolOutcome bringUp(const BlockDevice& device, bool readOnly)
{
    return run(MountCommand{.node = device.node, .readOnly = readOnly});
}

} // namespace diskutil
