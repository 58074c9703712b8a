#pragma once

#include <QtGlobal>

#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace ghost {

// The bounds of one scan. The defaults bound nothing, which only measurements want; the
// service always passes its own.
struct GhostScanLimits {
    int maxDepth = std::numeric_limits<int>::max();          // 1 = directly under the root
    std::optional<std::chrono::duration<double>> timeBudget; // none: no deadline
    qint64 maxVisitedEntries = std::numeric_limits<qint64>::max();
};

struct LeftoverItem {
    std::string relativePath; // raw name bytes below the root, "/"-separated
    qint64 bytes = 0;
};

struct LeftoverScan {
    std::vector<LeftoverItem> items; // the root folders that exist, then the walk's finds
    qint64 totalBytes = 0;
    qint64 visitedEntries = 0;       // entries the walk examined (the root pass not included)
};

// The moment a budget that starts now runs out; the clock's end for a budget too large to
// matter (or not a number), which no clock arithmetic could hold.
std::chrono::steady_clock::time_point deadlineAfter(std::chrono::duration<double> budget);

// Finds the leftover items below the open folder rootFd within the limits. Links are
// listed but never followed, and folders of another file system are neither listed nor
// entered. Unreadable folders and sizes are skipped silently.
LeftoverScan walkLeftovers(int rootFd, const GhostScanLimits& limits);

// The bytes a root folder counts: the sizes of its first 300 entries (folders count
// nothing but are among the 300), and never less than 4096.
qint64 directorySize(int parentFd, const char* name);

} // namespace ghost
