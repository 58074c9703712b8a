/*
 * Erases a volume by making a new file system on it, then mounts the result. Format, label and
 * device are checked first; UDisks is then offered the job, and any outcome it returns is final.
 * Without one, the code takes the volume down, runs the mkfs tool and brings the volume up again.
 */
#include "ChangeGuard.h"
#include "DiskUtilOperations.h"
#include "LabelToolPlans.h"
#include "ToolSupport.h"
#include "UDisksRoad.h"

#include "core/text/AppLanguage.h"
#include "platform/ToolTable.h"
#include "services/diskutility/VolumeLabelRules.h"

namespace diskutil {

ToolOutcome run(const EraseVolumeCommand& command)
{
    // Everything that can be known without the device is checked first: an erase that
    // cannot happen leaves the volume as it was.
    const auto wanted = eraseFormatNamed(command.format);
    if (const auto* why = std::get_if<QString>(&wanted))
        return ToolOutcome::failed(*why);
    const FileSystemFormat format = std::get<FileSystemFormat>(wanted);
    if (const auto violation = checkVolumeLabel(format, command.name))
        return ToolOutcome::failed(labelRuleMessage(format, *violation, AppLanguage::english));

    const auto checked = deviceSafeToChange(command.node, QStringLiteral("erase"));
    if (const auto* why = std::get_if<QString>(&checked))
        return ToolOutcome::failed(*why);
    const auto& device = std::get<BlockDevice>(checked);
    // A device named like its disk is the whole disk, say sdb rather than sdb1. It may be erased
    // directly only while it has no partitions.
    if (device.kernelName == device.diskName && !partitionsOf(device.diskName).isEmpty())
        return ToolOutcome::failed(
            QStringLiteral("%1 is a whole disk with partitions; erase one of its partitions").arg(device.node));
    if (const auto outcome = eraseThroughUDisks(device, format, command.name))
        return *outcome;
    // Settled before takeDown, so a format that no tool makes is refused with the volume
    // undisturbed.
    const auto call = eraseCall(format, device.node, command.name, *platform::ToolTable::shared());
    if (!call)
        return ToolOutcome::failed(QStringLiteral("no tool makes %1 here").arg(command.format));

    const auto down = takeDown(device);
    if (const auto* failure = std::get_if<ToolOutcome>(&down))
        return *failure;
    const auto& state = std::get<TakenDown>(down);

    const ToolRun erase = runTool(call->program, call->arguments);
    if (!erase.succeeded()) {
        // The tool may have stopped before writing anything; the old volume comes back if it can.
        if (!state.mountPoints.isEmpty())
            bringUp(device, state.wasReadOnly);
        // The tool's own reason is reported, whether or not the old volume came back.
        return ToolOutcome::failed(QStringLiteral("erasing %1 failed: %2").arg(device.node, erase.reason()));
    }
    // Mounted writable even if the old volume was read-only or not mounted at all.
    const ToolOutcome mounted = bringUp(device, false);
    // The old content is gone by now, so a failed mount still counts as a successful erase and is
    // only mentioned in the line.
    if (!mounted.succeeded)
        return ToolOutcome::done(QStringLiteral("%1 was erased but not mounted: %2").arg(device.node, mounted.line));
    return mounted;
}

} // namespace diskutil
