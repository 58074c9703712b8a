#include "BlockDevice.h"
#include "DiskUtilOperations.h"
#include "MountPlan.h"
#include "MountPointNaming.h"
#include "ToolSupport.h"

#include "platform/ToolTable.h"
#include "platform/linux/InvokingUser.h"
#include "platform/linux/KernelFileSystems.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace diskutil {

namespace {

// A name is free when nothing is there, or only an empty folder that nothing is mounted
// on (such as one an unmount left behind): mounting over it hides nothing.
bool isTaken(const QString& path)
{
    const QFileInfo info(path);
    if (mountAt(path))
        return true;
    if (info.isSymLink())
        return true;
    if (!info.exists())
        return false;
    return !info.isDir() || !QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

bool ensureVolumesFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                      | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    return true;
}

} // namespace

ToolOutcome run(const MountCommand& command)
{
    const auto found = findBlockDevice(command.node);
    if (const auto* why = std::get_if<QString>(&found))
        return ToolOutcome::failed(*why);
    const auto& device = std::get<BlockDevice>(found);

    // Already mounted: done, unless read-only was asked of a writable mount.
    const QStringList mounted = mountPointsOf(device, platform::MountTable::shared()->entries());
    if (!mounted.isEmpty()) {
        const auto entry = mountAt(mounted.first());
        if (command.readOnly && entry && !entry->readOnly)
            return ToolOutcome::failed(
                QStringLiteral("%1 is already mounted read/write at %2").arg(device.node, mounted.first()));
        return ToolOutcome::done(mounted.first());
    }

    const auto fileSystem = probeFileSystem(device.node);
    if (!fileSystem)
        return ToolOutcome::failed(QStringLiteral("no file system found on %1").arg(device.node));

    const auto user = platform::invokingUser();
    const QString folder = platform::volumesFolderFor(user);
    const QString mountPoint =
        chooseMountPoint(folder, mountFolderName(fileSystem->label, device.kernelName), isTaken);
    const auto plan = mountPlan({.fileSystemType = fileSystem->type,
                                 .readOnly = command.readOnly,
                                 .kernelHasDriver = platform::kernelSupportsFileSystem(
                                     kernelFileSystemType(fileSystem->type)),
                                 .node = device.node,
                                 .mountPoint = mountPoint,
                                 .uid = user.uid,
                                 .gid = user.gid},
                                *platform::ToolTable::shared());
    if (!plan)
        return ToolOutcome::failed(
            QStringLiteral("no driver can mount the %1 file system on %2").arg(fileSystem->type, device.node));

    const bool reused = QFileInfo(mountPoint).isDir();
    if (!ensureVolumesFolder(folder) || (!reused && !QDir().mkdir(mountPoint)))
        return ToolOutcome::failed(QStringLiteral("cannot create the mount point %1").arg(mountPoint));
    const auto giveUp = [&](const QString& why) {
        if (!reused)
            QDir().rmdir(mountPoint);
        return ToolOutcome::failed(why);
    };
    const ToolRun run = runTool(plan->program, plan->arguments);
    if (!run.succeeded())
        return giveUp(QStringLiteral("mounting %1 failed: %2").arg(device.node, run.firstLine));
    if (!waitUntilMounted(mountPoint))
        return giveUp(QStringLiteral("%1 did not appear at %2").arg(device.node, mountPoint));
    return ToolOutcome::done(mountPoint);
}

} // namespace diskutil
