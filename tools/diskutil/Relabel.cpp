#include "ChangeGuard.h"
#include "DiskUtilOperations.h"
#include "LabelToolPlans.h"
#include "ToolSupport.h"
#include "UDisksRoad.h"

#include "core/text/AppLanguage.h"
#include "platform/ToolTable.h"
#include "services/diskutility/VolumeLabelRules.h"

namespace diskutil {

ToolOutcome run(const RenameCommand& command)
{
    const auto checked = deviceSafeToChange(command.node, QStringLiteral("relabel"));
    if (const auto* why = std::get_if<QString>(&checked))
        return ToolOutcome::failed(*why);
    const auto& device = std::get<BlockDevice>(checked);
    if (const auto outcome = renameThroughUDisks(device, command.name))
        return *outcome;

    const auto fileSystem = probeFileSystem(device.node);
    if (!fileSystem)
        return ToolOutcome::failed(QStringLiteral("no file system found on %1").arg(device.node));
    const auto format = relabelableFormat(fileSystem->type);
    if (!format)
        return ToolOutcome::failed(
            QStringLiteral("cannot rename the %1 file system on %2").arg(fileSystem->type, device.node));
    if (const auto violation = checkVolumeLabel(*format, command.name))
        return ToolOutcome::failed(labelRuleMessage(*format, *violation, AppLanguage::english));
    const auto call = relabelCall(*format, device.node, command.name, *platform::ToolTable::shared());
    if (!call)
        return ToolOutcome::failed(QStringLiteral("no label tool for %1").arg(fileSystem->type));

    // The label tools write to the device itself; a mounted driver would overwrite or ignore
    // the change, so the volume is taken down first and comes back under its new name.
    const auto down = takeDown(device);
    if (const auto* failure = std::get_if<ToolOutcome>(&down))
        return *failure;
    const auto& state = std::get<TakenDown>(down);

    const ToolRun relabel = runTool(call->program, call->arguments);
    const bool wasMounted = !state.mountPoints.isEmpty();
    const ToolOutcome mounted = wasMounted ? bringUp(device, state.wasReadOnly) : ToolOutcome::done();
    if (!relabel.succeeded())
        return ToolOutcome::failed(QStringLiteral("renaming %1 failed: %2").arg(device.node, relabel.reason()));
    if (!mounted.succeeded)
        // The new name is on the drive; only its mount did not come back.
        return ToolOutcome::done(QStringLiteral("%1 was renamed but not mounted again: %2").arg(device.node, mounted.line));
    return mounted;
}

} // namespace diskutil
