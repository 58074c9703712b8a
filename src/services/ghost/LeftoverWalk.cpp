#include "services/ghost/LeftoverWalk.h"

#include "services/ghost/FolderReads.h"
#include "services/ghost/LeftoverNames.h"
#include "services/ghost/NoFollowFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace ghost {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDirectorySizeEntryLimit = 300;

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Takes ownership of an open folder; nullptr (and the descriptor closed) on failure.
DIR* listingOf(UniqueFd folder)
{
    DIR* listing = ::fdopendir(folder.get());
    if (listing)
        folder.release();
    return listing;
}

// Opens a folder the walk may enter; tells apart a nested mount, which the walk must skip.
SubfolderOpen enter(int parentFd, const dirent* entry, dev_t device, DIR** listing)
{
    UniqueFd folder;
    const auto opened = openSubfolder(parentFd, entry->d_name, device, &folder);
    if (opened == SubfolderOpen::opened)
        *listing = listingOf(std::move(folder));
    return opened;
}

// Deeper than any walk can go; keeps the level arithmetic of the listings in range.
constexpr qint64 kDeepestLevel = 1 << 20;

// The walk's count of examined entries, which ends it past the entry limit, or on a
// hundredth entry past the deadline.
struct EntryCount {
    qint64 maxVisited;
    std::function<bool()> pastDeadline;
    qint64 visited = 0;

    // Counts the next n entries of the walk in order; false when the walk ends among them
    // (the entry that ends it is not examined).
    bool advance(qint64 n)
    {
        if (n <= 0)
            return true;
        const qint64 room = std::max<qint64>(0, maxVisited - visited);
        const qint64 reach = std::min(n, room);
        // The clock is read on the first and the last hundredth entry of the run: between
        // them no time passes that a walk of one entry at a time would notice.
        const qint64 firstCheck = (visited / 100 + 1) * 100;
        if (firstCheck <= visited + reach) {
            if (pastDeadline()) {
                visited = firstCheck;
                return false;
            }
            const qint64 lastCheck = (visited + reach) / 100 * 100;
            if (lastCheck > firstCheck && pastDeadline()) {
                visited = lastCheck;
                return false;
            }
        }
        visited += reach;
        return reach == n;
    }
};

} // namespace

Clock::time_point deadlineAfter(std::chrono::duration<double> budget)
{
    constexpr double kLongestBudgetSeconds = 1e9; // some thirty years
    if (!(budget.count() < kLongestBudgetSeconds))
        return Clock::time_point::max();
    const auto bounded = std::max(budget, std::chrono::duration<double>(-kLongestBudgetSeconds));
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(bounded);
}

qint64 directorySize(int parentFd, const char* name)
{
    dev_t device = 0;
    if (!deviceOf(parentFd, &device))
        return kUnknownItemBytes;
    UniqueFd top;
    if (openSubfolder(parentFd, name, device, &top) != SubfolderOpen::opened)
        return kUnknownItemBytes;
    std::vector<DIR*> stack;
    if (DIR* listing = listingOf(std::move(top)))
        stack.push_back(listing);

    qint64 sum = 0;
    int examined = 0;
    while (!stack.empty() && examined < kDirectorySizeEntryLimit) {
        DIR* listing = stack.back();
        const dirent* entry = ::readdir(listing);
        if (!entry) {
            ::closedir(listing);
            stack.pop_back();
            continue;
        }
        if (isDotOrDotDot(entry->d_name))
            continue;
        ++examined;
        const int fd = ::dirfd(listing);
        struct stat info {};
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(info.st_mode)) {
            sum += static_cast<qint64>(info.st_size);
        } else if (S_ISDIR(info.st_mode)) {
            DIR* child = nullptr;
            if (enter(fd, entry, device, &child) == SubfolderOpen::opened && child)
                stack.push_back(child);
        }
    }
    for (DIR* listing : stack)
        ::closedir(listing);
    return std::max(sum, kUnknownItemBytes);
}

LeftoverScan walkLeftovers(int rootFd, const GhostScanLimits& limits)
{
    LeftoverScan scan;
    dev_t device = 0;
    if (rootFd < 0 || !deviceOf(rootFd, &device))
        return scan;
    const Clock::time_point deadline =
        limits.timeBudget ? deadlineAfter(*limits.timeBudget) : Clock::time_point::max();
    const auto pastDeadline = [deadline] { return Clock::now() > deadline; };

    // Root pass: the macOS folders that only count at the root, with their measured size.
    for (const char* name : kRootJunkDirectories) {
        if (pastDeadline())
            break;
        struct stat info {};
        if (::fstatat(rootFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode) && info.st_dev != device)
            continue; // a mount of its own, not this volume's folder
        const qint64 bytes = S_ISDIR(info.st_mode) ? directorySize(rootFd, name) : kUnknownItemBytes;
        scan.items.push_back({.relativePath = name, .bytes = bytes});
        scan.totalBytes += bytes;
    }

    // The walk, depth first, in the order the folders list their entries; the folders ahead
    // of it are listed meanwhile.
    const int maxDepth = static_cast<int>(std::clamp<qint64>(limits.maxDepth, -1, kDeepestLevel));
    reads::FolderReads folders(rootFd, {.device = device, .maxDepth = maxDepth, .deadline = deadline},
                               maxDepth >= 1 ? reads::helpersFor(rootFd) : 0);
    folders.await(folders.root());
    if (folders.root().outcome != reads::FolderOutcome::listed)
        return scan;

    EntryCount count{.maxVisited = limits.maxVisitedEntries, .pastDeadline = pastDeadline};
    struct Cursor {
        reads::FolderNode* folder;
        std::size_t nextNotable = 0;
        qint64 counted = 0; // entries of the folder counted so far
    };
    std::vector<Cursor> stack{{.folder = &folders.root()}};
    while (!stack.empty()) {
        Cursor& cursor = stack.back();
        reads::FolderNode& folder = *cursor.folder;
        if (cursor.nextNotable == folder.notable.size()) {
            if (!count.advance(folder.entryCount - cursor.counted))
                break;
            stack.pop_back();
            continue;
        }
        reads::NotableEntry& entry = folder.notable[cursor.nextNotable++];
        if (!count.advance(entry.ordinal - cursor.counted))
            break;
        cursor.counted = entry.ordinal;

        reads::FolderNode* child = entry.folder.get();
        if (child) {
            folders.await(*child);
            // A nested mount is another volume: neither its mount point nor its contents
            // belong to this one. A folder that cannot be opened is still judged by name.
            if (child->outcome == reads::FolderOutcome::otherFileSystem)
                continue;
        }
        if (entry.leftover) {
            std::string itemPath;
            itemPath.reserve(folder.path.size() + 1 + entry.name.size());
            itemPath.append(folder.path);
            if (!itemPath.empty())
                itemPath.push_back('/');
            itemPath.append(entry.name);
            scan.totalBytes += entry.bytes;
            scan.items.push_back({.relativePath = std::move(itemPath), .bytes = entry.bytes});
        }
        if (child && child->outcome == reads::FolderOutcome::listed)
            stack.push_back({.folder = child});
    }
    scan.visitedEntries = count.visited;
    return scan;
}

} // namespace ghost
