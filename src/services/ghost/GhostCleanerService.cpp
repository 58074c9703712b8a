/*
 * Opens a folder once, has the leftover walk collect matching items below it, and either reports
 * them as full paths with their total size or removes them. Scans and cleans share the walk but
 * differ in bounds: a scan takes its entry limit from the caller, a clean uses a fixed one and
 * gives the walk only part of its time. Both work from the open descriptor, and the path text
 * serves only to open the folder and to build the reported paths.
 */
#include "services/ghost/GhostCleanerService.h"

#include "services/ghost/LeftoverNames.h"
#include "services/ghost/NoFollowFiles.h"
#include "services/ghost/NoFollowRemoval.h"

#include <QFile>

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCleanScanEntryLimit = 4000;

// Filled from the same array the walk compares with, so the public set cannot drift from what a
// scan matches.
QSet<QString> rootJunkNames()
{
    QSet<QString> names;
    for (const char* name : ghost::kRootJunkDirectories)
        names.insert(QLatin1String(name));
    return names;
}

// The root as the items' paths begin: the caller's path without trailing slashes.
QString rootPrefix(const QString& path)
{
    QString root = path;
    // "/Volumes/A//" becomes "/Volumes/A". The root "/" becomes empty, so that adding the
    // separator later gives "/name" and not "//name".
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root == QLatin1String("/") ? QString() : root;
}

ghost::GhostScanLimits boundedLimits(int maxDepth, double timeBudgetSeconds, int maxVisitedEntries)
{
    return {.maxDepth = maxDepth,
            .timeBudget = std::chrono::duration<double>(timeBudgetSeconds),
            .maxVisitedEntries = maxVisitedEntries};
}

} // namespace

GhostCleanerService::GhostCleanerService()
    : rootJunkDirectories(rootJunkNames())
{
}

GhostCleanerService& GhostCleanerService::shared()
{
    // Constructed once, even when several threads make the first call together.
    static GhostCleanerService instance;
    return instance;
}

GhostScanResult GhostCleanerService::scanVolume(const QString& path, int maxDepth, double timeBudgetSeconds,
                                                int maxVisitedEntries) const
{
    return scanVolumeWithLimits(path, boundedLimits(maxDepth, timeBudgetSeconds, maxVisitedEntries));
}

GhostScanResult GhostCleanerService::scanVolumeWithLimits(const QString& path, const ghost::GhostScanLimits& limits) const
{
    GhostScanResult result;
    const ghost::UniqueFd root = ghost::openFolder(path);
    // A folder that cannot be opened gives the same empty result as one without leftovers.
    if (!root.isValid())
        return result;
    const auto scan = ghost::walkLeftovers(root.get(), limits);
    const QString prefix = rootPrefix(path) + QLatin1Char('/');
    result.fileURLs.reserve(static_cast<qsizetype>(scan.items.size()));
    // fromRawData borrows the bytes of the item's path without copying; decodeName makes a string
    // of its own, so the result outlives the scan.
    for (const auto& item : scan.items)
        result.fileURLs.append(prefix + QFile::decodeName(QByteArray::fromRawData(
                                            item.relativePath.data(), static_cast<qsizetype>(item.relativePath.size()))));
    result.totalBytes = scan.totalBytes;
    return result;
}

double GhostCleanerService::cleanScanBudgetSeconds(double timeBudgetSeconds)
{
    // A budget of 3 s gives the scan 1.5 s; one of 1 s still gives it 1 s.
    return std::max(timeBudgetSeconds / 2.0, 1.0);
}

GhostCleanResult GhostCleanerService::cleanVolume(const QString& path, int maxDepth, double timeBudgetSeconds) const
{
    // The items are removed through the very folder that was scanned, so a mount or link
    // swapped in at the path meanwhile cannot redirect the removal.
    const ghost::UniqueFd root = ghost::openFolder(path);
    if (!root.isValid())
        return {};
    return cleanFolder(root.get(), maxDepth, timeBudgetSeconds);
}

GhostCleanResult GhostCleanerService::cleanFolder(int folderFd, int maxDepth, double timeBudgetSeconds) const
{
    // Taken before the walk, so the time spent scanning counts against the whole budget.
    const auto deadline = ghost::deadlineAfter(std::chrono::duration<double>(timeBudgetSeconds));
    GhostCleanResult result;
    const int rootFd = folderFd;
    const auto scan = ghost::walkLeftovers(
        rootFd, boundedLimits(maxDepth, cleanScanBudgetSeconds(timeBudgetSeconds), kCleanScanEntryLimit));
    for (const auto& item : scan.items) {
        // Checked between items only, so a removal already begun is not interrupted here.
        if (Clock::now() > deadline)
            break;
        // The freed bytes are those the removal reports, not the sizes the walk recorded.
        if (const auto bytes = ghost::removeItemBeneath(rootFd, item.relativePath)) {
            ++result.deletedCount;
            result.freedBytes += *bytes;
        }
    }
    return result;
}
