/*
 * Mounts a device and answers with its mount point. UDisks gets the first chance, and any outcome
 * it returns is final. Otherwise a live mount is reused, or the file system is probed, a new
 * folder claimed for it and the planned program run. Once a folder is claimed, each failure goes
 * through giveUp, which removes it again.
 */
#include "BlockDevice.h"
#include "DiskUtilOperations.h"
#include "MountPlan.h"
#include "MountPointNaming.h"
#include "ToolSupport.h"
#include "UDisksRoad.h"
#include "UnmountSteps.h"

#include "platform/ToolTable.h"
#include "platform/linux/InvokingUser.h"
#include "platform/linux/KernelFileSystems.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace diskutil {

namespace {

bool ensureVolumesFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    if (!QDir().mkpath(folder))
        return false;
    // mkpath is subject to the umask, so the mode is set to 0755 explicitly. A folder that existed
    // before keeps its mode.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                      | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    return true;
}

// mkdir tests and creates in one step, so two mounts running at once cannot both claim the same
// folder. EEXIST is kept apart because it makes claimMountPoint try the next name, while any other
// error ends its search.
FolderClaim makeFolderExclusively(const QString& path)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0755) == 0)
        return FolderClaim::created;
    return errno == EEXIST ? FolderClaim::exists : FolderClaim::failed;
}

} // namespace

ToolOutcome run(const MountCommand& command)
{
    const auto found = findBlockDevice(command.node);
    if (const auto* why = std::get_if<QString>(&found))
        return ToolOutcome::failed(*why);
    const auto& device = std::get<BlockDevice>(found);
    if (const auto outcome = mountThroughUDisks(device, command.readOnly))
        return *outcome;

    // Already mounted: done, unless read-only was asked of a writable mount. A mount whose
    // FUSE driver died is listed but answers nothing: it is taken off (nothing can be lost on
    // it any more) and the device mounted afresh, never reported as mounted.
    const QStringList mounted = mountPointsOf(device, platform::MountTable::shared()->entries());
    if (!mounted.isEmpty()) {
        if (!isMountAlive(mounted.first())) {
            const auto cleared = unmountMountPoint(mounted.first(), false, device);
            if (!cleared.succeeded)
                return ToolOutcome::failed(
                    QStringLiteral("%1 is mounted at %2 but its file system no longer answers").arg(device.node, mounted.first()));
            // Starts over with a new lookup, so a further dead mount of the device is taken off in
            // the same way.
            return run(command);
        }
        const auto entry = mountAt(mounted.first());
        // Only a read-only request against a writable mount conflicts. A plain request accepts a
        // read-only mount and gets its path.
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
    if (!ensureVolumesFolder(folder))
        return ToolOutcome::failed(QStringLiteral("cannot create the volumes folder %1").arg(folder));
    // The kernel name, such as sdb1, serves as folder name when the label is blank.
    const auto claimed = claimMountPoint(folder, mountFolderName(fileSystem->label, device.kernelName), makeFolderExclusively);
    if (!claimed)
        return ToolOutcome::failed(QStringLiteral("cannot create a mount point in %1").arg(folder));
    const QString mountPoint = *claimed;
    const auto giveUp = [&](const QString& why) {
        // rmdir removes only an empty directory, so no files can be lost here.
        QDir().rmdir(mountPoint);
        return ToolOutcome::failed(why);
    };

    // The driver is looked up under the kernel's name for it, so "ntfs" is asked for as "ntfs3".
    // The uid and gid belong to the same user whose volumes folder was chosen above.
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
        return giveUp(QStringLiteral("no driver can mount the %1 file system on %2").arg(fileSystem->type, device.node));
    const ToolRun run = runTool(plan->program, plan->arguments);
    if (!run.succeeded())
        return giveUp(QStringLiteral("mounting %1 failed: %2").arg(device.node, run.reason()));
    // The tool's successful exit is not taken as proof: the path is reported only once the mount
    // shows up there.
    if (!waitUntilMounted(mountPoint))
        return giveUp(QStringLiteral("%1 did not appear at %2").arg(device.node, mountPoint));
    return ToolOutcome::done(mountPoint);
}

} // namespace diskutil
