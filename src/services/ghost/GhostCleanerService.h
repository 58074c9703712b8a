#pragma once

#include "services/ghost/GhostScanResult.h"
#include "services/ghost/LeftoverWalk.h"

#include <QSet>
#include <QString>

// Finds and removes the hidden files macOS leaves on the volumes it touches (AppleDouble
// "._" companions, ".DS_Store", ".apdisk", and the root folders ".Trashes", ".fseventsd",
// ".TemporaryItems"), within bounds of depth, time and entries. Keeps no mutable state:
// any number of scans and cleans may run at once on worker threads, each blocking its
// thread for about its time budget.
class GhostCleanerService {
public:
    static GhostCleanerService& shared();
    GhostCleanerService(const GhostCleanerService&) = delete;
    GhostCleanerService& operator=(const GhostCleanerService&) = delete;

    // Read-only. path is a mount point or any folder.
    GhostScanResult scanVolume(const QString& path, int maxDepth = 4, double timeBudgetSeconds = 3.0,
                               int maxVisitedEntries = 4000) const;
    // The same scan with every bound given explicitly (or left open, for measurements).
    GhostScanResult scanVolumeWithLimits(const QString& path, const ghost::GhostScanLimits& limits) const;

    // Removes what a scan of half the budget (at least 1 s) finds, until the deadline passes.
    // Removal failures leave the item in place and are not counted.
    GhostCleanResult cleanVolume(const QString& path, int maxDepth = 2, double timeBudgetSeconds = 3.0) const;
    // The same below a folder the caller opened (and checked) itself; the descriptor stays
    // the caller's.
    GhostCleanResult cleanFolder(int folderFd, int maxDepth, double timeBudgetSeconds) const;

    // The time the clean's own scan gets out of the clean's budget, so that deletion has
    // time left.
    static double cleanScanBudgetSeconds(double timeBudgetSeconds);

    // The folder names taken only directly under the root.
    const QSet<QString> rootJunkDirectories;

private:
    GhostCleanerService();
};
