#include "services/ghost/LeftoverWalk.h"

#include "services/ghost/LeftoverNames.h"
#include "services/ghost/NoFollowFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace ghost {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDirectorySizeEntryLimit = 300;

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// One open folder of a depth-first walk.
struct Frame {
    DIR* listing = nullptr;
    std::size_t pathLength = 0; // length of the walk's relative path for this folder
};

// Takes ownership of an open folder; nullptr (and the descriptor closed) on failure.
DIR* listingOf(UniqueFd folder)
{
    DIR* listing = ::fdopendir(folder.get());
    if (listing)
        folder.release();
    return listing;
}

bool isFolder(int parentFd, const dirent* entry)
{
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type == DT_DIR;
    struct stat info {};
    return ::fstatat(parentFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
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

void closeAll(std::vector<Frame>& stack)
{
    for (auto& frame : stack)
        ::closedir(frame.listing);
    stack.clear();
}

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

    // The walk, depth first, in the order the folders list their entries.
    std::vector<Frame> stack;
    {
        // A listing of its own, so the caller's descriptor keeps its position.
        UniqueFd root(::openat(rootFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!root.isValid())
            return scan;
        DIR* listing = listingOf(std::move(root));
        if (!listing)
            return scan;
        stack.push_back({.listing = listing, .pathLength = 0});
    }
    std::string path; // relative path of the folder on top of the stack
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const dirent* entry = ::readdir(frame.listing);
        if (!entry) {
            ::closedir(frame.listing);
            stack.pop_back();
            if (!stack.empty())
                path.resize(stack.back().pathLength);
            continue;
        }
        const char* name = entry->d_name;
        if (isDotOrDotDot(name))
            continue;
        ++scan.visitedEntries;
        if (scan.visitedEntries > limits.maxVisitedEntries) {
            --scan.visitedEntries;
            break;
        }
        if (scan.visitedEntries % 100 == 0 && pastDeadline())
            break;
        const auto level = static_cast<qint64>(stack.size());
        if (level > limits.maxDepth)
            continue;
        if (level == 1 && (isRootJunkName(name) || std::strcmp(name, kSpotlightStore) == 0))
            continue;

        const int parentFd = ::dirfd(frame.listing);
        DIR* child = nullptr;
        bool folder = false;
        if (isFolder(parentFd, entry)) {
            folder = true;
            // A nested mount is another volume: neither its mount point nor its contents
            // belong to this one. A folder that cannot be opened is still judged by name.
            if (enter(parentFd, entry, device, &child) == SubfolderOpen::otherFileSystem)
                continue;
        }
        if (isLeftoverName(name)) {
            std::string itemPath;
            itemPath.reserve(path.size() + 1 + std::strlen(name));
            itemPath.append(path);
            if (!itemPath.empty())
                itemPath.push_back('/');
            itemPath.append(name);
            const qint64 bytes = folder ? kUnknownItemBytes : itemBytes(parentFd, name);
            scan.totalBytes += bytes;
            scan.items.push_back({.relativePath = std::move(itemPath), .bytes = bytes});
        }
        if (child) {
            if (!path.empty())
                path.push_back('/');
            path.append(name);
            stack.push_back({.listing = child, .pathLength = path.size()});
        }
    }
    closeAll(stack);
    return scan;
}

} // namespace ghost
