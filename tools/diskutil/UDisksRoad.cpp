/*
 * Carries out mount, unmount, eject, rename and erase by asking the UDisks2 daemon, or steps aside
 * so that the caller can run the tools itself. Before changing anything an operation asks
 * chooseRoad, whose answer is the daemon's block to work on, the tools' road (returned as nullopt)
 * or a refusal (returned as a failed outcome). Rename and erase take the volume down first, make
 * the change through the daemon and then bring it up, so a failure has to be reported according to
 * the step it happened in.
 */
#include "UDisksRoad.h"

#include "ChangeGuard.h"
#include "LabelToolPlans.h"
#include "ToolSupport.h"

#include "core/text/AppLanguage.h"
#include "platform/VolumePaths.h"
#include "platform/linux/InvokingUser.h"
#include "services/diskutility/VolumeLabelRules.h"

#include <QThread>

#include <variant>

namespace diskutil {

namespace {

// Six attempts have five pauses between them: 5 x 250 ms = 1.25 s of sleep, besides the time the
// calls themselves take.
constexpr int kBusyAttempts = 6;
constexpr unsigned long kBusyRetryMs = 250;

using platform::UDisksBlock;
using platform::UDisksFailure;

// Holds no data: being the alternative in the variant is the whole message.
struct ToolsRoad {};
// The daemon's view of the device when its road is taken, the tools' road, or a refusal.
using Road = std::variant<UDisksBlock, ToolsRoad, ToolOutcome>;

// Who may fall back to the tools: under rootOnly a user who is not root is refused, under anyUser
// the tool is left to accept or reject the attempt.
enum class WithoutUDisks { rootOnly, anyUser };

// The daemon is preferred even for root; the tools are considered only once it is not running or
// gives no block for the device. The action is a bare verb such as "mount", because it is built
// into the refusal text.
Road chooseRoad(const BlockDevice& device, const QString& action, WithoutUDisks tools = WithoutUDisks::rootOnly)
{
    const bool toolsAllowed = platform::runsAsRoot() || tools == WithoutUDisks::anyUser;
    const auto withoutUDisks = [&](const QString& why) -> Road {
        if (toolsAllowed)
            return ToolsRoad{};
        return ToolOutcome::failed(
            QStringLiteral("cannot %1 %2: %3, and without it only root can").arg(action, device.node, why));
    };
    const auto client = platform::UDisksClient::shared();
    if (!client->isRunning())
        return withoutUDisks(QStringLiteral("UDisks2 is not running on the system bus"));
    auto block = client->blockDevice(device.kernelName);
    // An unknown device is explained as one the daemon does not manage. For other failures root
    // still gets the tools' road, while a user without that right sees the daemon's own reason.
    if (const auto* failure = std::get_if<UDisksFailure>(&block)) {
        if (failure->kind == UDisksFailure::Kind::unknownDevice)
            return withoutUDisks(QStringLiteral("UDisks2 does not manage it"));
        if (toolsAllowed)
            return ToolsRoad{};
        return ToolOutcome::failed(udisksFailureLine(QStringLiteral("%1 %2").arg(action, device.node), *failure));
    }
    return std::get<UDisksBlock>(std::move(block));
}

// The type must be known too, since the mount options and the label rules are chosen from it.
bool hasFileSystem(const UDisksBlock& block)
{
    return block.hasFileSystem && !block.fileSystemType.isEmpty();
}

} // namespace

// The first argument is a verb phrase that fits after "cannot": "unmount /media/x" with a busy
// failure gives "cannot unmount /media/x: it is in use (...)".
QString udisksFailureLine(const QString& what, const UDisksFailure& failure)
{
    QString said = failure.message.trimmed();
    // The daemon's message may span several lines, but the result has to stay one line.
    said.replace(QLatin1Char('\n'), QLatin1Char(' '));
    switch (failure.kind) {
    case UDisksFailure::Kind::notAuthorized:
        return QStringLiteral("not allowed to %1: the system's policy refused this user (%2)").arg(what, said);
    case UDisksFailure::Kind::busy:
        return QStringLiteral("cannot %1: it is in use (%2)").arg(what, said);
    case UDisksFailure::Kind::noAnswer:
        return QStringLiteral("cannot %1: UDisks2 did not answer in time (%2)").arg(what, said);
    default:
        return QStringLiteral("cannot %1: %2").arg(what, said);
    }
}

// For example, "vfat" with readOnly false gives "nodev,nosuid", while "ntfs" gives
// "nodev,nosuid,ro" whatever was asked.
QString udisksMountOptions(const QString& fileSystemType, bool readOnly)
{
    QString options = QStringLiteral("nodev,nosuid");
    if (readOnly || fileSystemType == QLatin1String("ntfs"))
        options += QStringLiteral(",ro");
    return options;
}

// A format without a name here makes eraseThroughUDisks answer nullopt before it asks the daemon,
// so the erase takes the tools' road.
std::optional<QString> udisksFormatType(FileSystemFormat format)
{
    switch (format) {
    case FileSystemFormat::exfat: return QStringLiteral("exfat");
    case FileSystemFormat::fat32: return QStringLiteral("vfat");
    case FileSystemFormat::ntfs: return QStringLiteral("ntfs");
    default: return std::nullopt;
    }
}

std::optional<ToolOutcome> mountThroughUDisks(const BlockDevice& device, bool readOnly)
{
    // Tested before chooseRoad, so that a running daemon is passed over as well. Root acting for
    // itself has uid 0 here and goes on.
    if (platform::runsAsRoot() && platform::invokingUser().uid != 0)
        return std::nullopt;
    const Road road = chooseRoad(device, QStringLiteral("mount"));
    if (std::holds_alternative<ToolsRoad>(road))
        return std::nullopt;
    if (const auto* refused = std::get_if<ToolOutcome>(&road))
        return *refused;
    const auto& block = std::get<UDisksBlock>(road);
    // This is a failure and not nullopt: the daemon manages the device, so the tools are not tried
    // after it.
    if (!hasFileSystem(block))
        return ToolOutcome::failed(QStringLiteral("no file system found on %1").arg(device.node));

    // Already mounted: done, unless read-only was asked of a writable mount.
    if (!block.mountPoints.isEmpty()) {
        // With several mount points, the first is the one checked and reported.
        const QString& mounted = block.mountPoints.first();
        const auto entry = mountAt(mounted);
        if (readOnly && entry && !entry->readOnly)
            return ToolOutcome::failed(QStringLiteral("%1 is already mounted read/write at %2").arg(device.node, mounted));
        return ToolOutcome::done(mounted);
    }
    const auto answer = platform::UDisksClient::shared()->mount(
        device.kernelName, udisksMountOptions(block.fileSystemType, readOnly));
    if (const auto* failure = std::get_if<UDisksFailure>(&answer))
        return ToolOutcome::failed(udisksFailureLine(QStringLiteral("mount %1").arg(device.node), *failure));
    const QString& mountPoint = std::get<QString>(answer);
    // The daemon's answer alone is not enough: success is reported once the mount is listed, so
    // the caller can look the path up right away.
    if (!waitUntilMounted(mountPoint))
        return ToolOutcome::failed(QStringLiteral("%1 did not appear at %2").arg(device.node, mountPoint));
    return ToolOutcome::done(mountPoint);
}

std::optional<ToolOutcome> unmountThroughUDisks(const QString& mountPoint)
{
    // The source of the mount leads to the device the daemon is asked about; without a device node
    // there is nothing to ask for.
    const auto entry = mountAt(mountPoint);
    if (!entry || !platform::isDeviceNodePath(entry->source))
        return std::nullopt;
    const auto found = findBlockDevice(entry->source);
    const auto* device = std::get_if<BlockDevice>(&found);
    if (!device)
        return std::nullopt;
    // With anyUser a missing daemon leads to the tools' road for everyone, not to a refusal.
    const Road road = chooseRoad(*device, QStringLiteral("unmount"), WithoutUDisks::anyUser);
    if (std::holds_alternative<ToolsRoad>(road))
        return std::nullopt;
    if (const auto* refused = std::get_if<ToolOutcome>(&road))
        return *refused;
    // A mount the daemon does not see (made elsewhere, or a bind mount) is the tools' to try.
    if (!std::get<UDisksBlock>(road).mountPoints.contains(mountPoint))
        return std::nullopt;

    const auto client = platform::UDisksClient::shared();
    // A program that only passes through (a directory listing, a thumbnailer) holds a volume
    // for a moment: a busy answer is tried again for about a second and a half.
    const auto unmountOnce = [&]() {
        // Empty means the unmount worked. Otherwise the last failure is kept, so six busy answers
        // in a row come back as busy, and a failure of another kind ends the loop at once.
        std::optional<UDisksFailure> failure;
        for (int attempt = 0; attempt < kBusyAttempts; ++attempt) {
            if (attempt > 0)
                QThread::msleep(kBusyRetryMs);
            failure = client->unmount(device->kernelName);
            if (!failure || failure->kind != UDisksFailure::Kind::busy)
                break;
        }
        return failure;
    };
    // The daemon unmounts one mount of the device per call; a device mounted twice may need
    // a second call before this mount point is the one that goes.
    for (int call = 0; call < 8; ++call) {
        // A device reported as not mounted is no error here, as something else may have unmounted
        // it; the look at the mount points below decides.
        if (const auto failure = unmountOnce(); failure && failure->kind != UDisksFailure::Kind::notMounted)
            return ToolOutcome::failed(udisksFailureLine(QStringLiteral("unmount %1").arg(mountPoint), *failure));
        // The daemon is asked again after each call. With the device at /a and /b and /b wanted,
        // the first call may take /a; /b is still listed, so a second call follows.
        const auto now = client->blockDevice(device->kernelName);
        const auto* block = std::get_if<UDisksBlock>(&now);
        if (!block || !block->mountPoints.contains(mountPoint)) {
            removeMountFolder(mountPoint);
            return ToolOutcome::done();
        }
    }
    // Reached after eight calls that each left this mount point in the daemon's list.
    return ToolOutcome::failed(QStringLiteral("%1 is still mounted").arg(mountPoint));
}

std::optional<ToolOutcome> letGoThroughUDisks(const QString& diskName)
{
    const auto found = findBlockDevice(platform::deviceNodePath(diskName));
    const auto* disk = std::get_if<BlockDevice>(&found);
    if (!disk)
        return std::nullopt;
    const Road road = chooseRoad(*disk, QStringLiteral("eject"));
    if (std::holds_alternative<ToolsRoad>(road))
        return std::nullopt;
    if (const auto* refused = std::get_if<ToolOutcome>(&road))
        return *refused;
    // The messages below say "was unmounted" because the caller has to unmount everything on the
    // disk before this call; nothing here checks it.
    const auto failure = platform::UDisksClient::shared()->letGoOfDevice(disk->kernelName);
    if (!failure)
        return ToolOutcome::done();
    if (failure->kind == UDisksFailure::Kind::unknownDevice)
        return ToolOutcome::failed(QStringLiteral("%1 was unmounted but cannot be powered off").arg(disk->node));
    return ToolOutcome::failed(
        QStringLiteral("%1 was unmounted, but: %2")
            .arg(disk->node, udisksFailureLine(QStringLiteral("power it off"), *failure)));
}

std::optional<ToolOutcome> renameThroughUDisks(const BlockDevice& device, const QString& name)
{
    const Road road = chooseRoad(device, QStringLiteral("relabel"));
    if (std::holds_alternative<ToolsRoad>(road))
        return std::nullopt;
    if (const auto* refused = std::get_if<ToolOutcome>(&road))
        return *refused;
    const auto& block = std::get<UDisksBlock>(road);
    if (!hasFileSystem(block))
        return ToolOutcome::failed(QStringLiteral("no file system found on %1").arg(device.node));
    const auto format = relabelableFormat(block.fileSystemType);
    if (!format)
        return ToolOutcome::failed(
            QStringLiteral("cannot rename the %1 file system on %2").arg(block.fileSystemType, device.node));
    // Checked before takeDown, so a name that breaks the rules leaves the volume mounted and
    // untouched.
    if (const auto violation = checkVolumeLabel(*format, name))
        return ToolOutcome::failed(labelRuleMessage(*format, *violation, AppLanguage::english));

    // UDisks2 relabels none of these while mounted, so the volume goes down first and comes
    // back under its new name, as a user of the desktop would do it.
    const auto down = takeDown(device);
    if (const auto* failure = std::get_if<ToolOutcome>(&down))
        return *failure;
    const auto& state = std::get<TakenDown>(down);
    // The failure is kept and not returned yet: the volume must come back whether or not the new
    // label was written.
    const auto relabelled = platform::UDisksClient::shared()->setLabel(device.kernelName, name);
    // A volume that was not mounted before stays unmounted, and one that was read-only comes back
    // read-only.
    const ToolOutcome mounted = state.mountPoints.isEmpty() ? ToolOutcome::done() : bringUp(device, state.wasReadOnly);
    // The label's failure goes first, since it decides whether the rename happened; the mount's
    // result matters only after a rename that worked.
    if (relabelled)
        return ToolOutcome::failed(udisksFailureLine(QStringLiteral("rename %1").arg(device.node), *relabelled));
    // Counts as done because the label is already written; the line tells the caller about the
    // mount.
    if (!mounted.succeeded)
        return ToolOutcome::done(
            QStringLiteral("%1 was renamed but not mounted again: %2").arg(device.node, mounted.line));
    return mounted;
}

std::optional<ToolOutcome> eraseThroughUDisks(const BlockDevice& device, FileSystemFormat format, const QString& name)
{
    // Settled before the volume is taken down, so a format left to the tools costs no unmount
    // here.
    const auto type = udisksFormatType(format);
    if (!type)
        return std::nullopt;
    const Road road = chooseRoad(device, QStringLiteral("erase"));
    if (std::holds_alternative<ToolsRoad>(road))
        return std::nullopt;
    if (const auto* refused = std::get_if<ToolOutcome>(&road))
        return *refused;

    const auto down = takeDown(device);
    if (const auto* failure = std::get_if<ToolOutcome>(&down))
        return *failure;
    const auto& state = std::get<TakenDown>(down);
    // The result of bringing the old volume back is dropped on purpose: the failed erase is what
    // the caller has to hear.
    if (const auto failure = platform::UDisksClient::shared()->format(device.kernelName, *type, name)) {
        // The daemon may have stopped before writing anything; the old volume comes back if it can.
        if (!state.mountPoints.isEmpty())
            bringUp(device, state.wasReadOnly);
        return ToolOutcome::failed(udisksFailureLine(QStringLiteral("erase %1").arg(device.node), *failure));
    }
    // Unlike a rename, this mounts the volume even if it was not mounted before, and asks for a
    // writable mount whatever the old one was.
    const ToolOutcome mounted = bringUp(device, false);
    if (!mounted.succeeded)
        return ToolOutcome::done(QStringLiteral("%1 was erased but not mounted: %2").arg(device.node, mounted.line));
    return mounted;
}

} // namespace diskutil
