#include "platform/linux/LinuxDeviceEjector.h"

#include "platform/MountTable.h"
#include "platform/ProcessRunner.h"
#include "platform/ToolTable.h"
#include "platform/VolumePaths.h"
#include "platform/UDisksClient.h"

#include <QFileInfo>

namespace platform {

namespace {

// The block device a mount lives on ("/dev/sdb1", links resolved), or nothing for mounts
// without one (network shares, some FUSE file systems).
QString deviceNodeOf(const QString& mountPath)
{
    const auto entry = MountTable::shared()->entryAt(mountPath);
    if (!entry || !isDeviceNodePath(entry->source))
        return {};
    const QString resolved = QFileInfo(entry->source).canonicalFilePath();
    return resolved.isEmpty() ? entry->source : resolved;
}

} // namespace

bool LinuxDeviceEjector::unmountAndEjectDevice(const QString& mountPath)
{
    const QString node = deviceNodeOf(mountPath);
    if (m_udisks == UDisksUse::whenRunning && !node.isEmpty()) {
        if (const auto answer = ejectThroughUDisks(node))
            return *answer;
    }
    return ejectWithTools(mountPath, node);
}

std::optional<bool> LinuxDeviceEjector::ejectThroughUDisks(const QString& deviceNode)
{
    const auto udisks = UDisksClient::shared();
    if (!udisks->isRunning())
        return std::nullopt;
    const QString kernelName = QFileInfo(deviceNode).fileName();
    if (const auto failure = udisks->unmount(kernelName)) {
        if (failure->kind == UDisksFailure::Kind::unknownDevice)
            return std::nullopt;
        return false;
    }
    // After the unmount: a loop device (or the loop device a partition belongs to) is
    // detached, any other drive powered off. A failure leaves the device as it is.
    udisks->letGoOfDevice(kernelName);
    return true;
}

bool LinuxDeviceEjector::ejectWithTools(const QString& mountPath, const QString& deviceNode)
{
    const auto tools = ToolTable::shared();
    const auto runner = ProcessRunner::shared();
    if (!runner->run({.program = tools->umount, .arguments = {mountPath}, .timeout = unmountTimeout}).succeeded())
        return false;
    // A folder made for the drive goes with it, as the desktop's own unmount does.
    removeEmptyMountFolder(mountPath);
    // The volume is off the system now; whether the device lets go as well is best effort.
    if (!deviceNode.isEmpty())
        runner->run({.program = tools->diskutil, .arguments = {QStringLiteral("eject"), deviceNode}, .timeout = ejectTimeout});
    return true;
}

template <>
std::shared_ptr<DeviceEjector> makeSystemImplementation<DeviceEjector>()
{
    return std::make_shared<LinuxDeviceEjector>();
}

} // namespace platform
