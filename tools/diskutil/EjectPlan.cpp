/*
 * Turns gathered facts about a disk into an ordered list of unmounts, or into a one-line refusal,
 * without touching any device itself. The first objection found ends the check, and the steps
 * collected until then are discarded.
 */
#include "EjectPlan.h"

namespace diskutil {

std::variant<EjectSteps, QString> planEject(const EjectFacts& facts)
{
    const QString diskNode = facts.members.isEmpty() ? facts.diskName : facts.members.first().node;
    // Tested before the system-disk check, whose "no" proves nothing while some system disks are
    // untraced.
    if (!facts.topology.isComplete)
        return QStringLiteral("refusing to eject %1: the disks that carry the running system cannot all be found")
            .arg(diskNode);
    if (platform::isOnSystemDisk(facts.topology, facts.diskName))
        return QStringLiteral("refusing to eject %1: it is a disk that carries the running system").arg(diskNode);

    EjectSteps steps{.diskName = facts.diskName};
    for (const auto& member : facts.members) {
        if (!member.holders.isEmpty())
            return QStringLiteral("%1 is in use by %2").arg(member.node, member.holders.join(QStringLiteral(", ")));
        if (member.isActiveSwap)
            return QStringLiteral("%1 is in use as swap").arg(member.node);
        for (const auto& mount : member.mounts) {
            if (!mount.users.isEmpty())
                return QStringLiteral("%1 is busy: %2 is in use by %3").arg(member.node, mount.mountPoint, mount.users);
            // Keeps the order of the facts, so stacked mounts come off newest first.
            steps.unmounts.append({member.kernelName, mount.mountPoint});
        }
    }
    return steps;
}

} // namespace diskutil
