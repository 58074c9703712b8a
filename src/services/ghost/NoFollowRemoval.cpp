/*
 * Deletes one item by walking its relative path folder by folder, then removing the last name
 * inside the folder reached. removeEntry and removeContents call each other to empty a folder
 * depth first. The device number of the root is read once and passed all the way down, so each
 * folder is checked against it.
 */
#include "services/ghost/NoFollowRemoval.h"

#include "services/ghost/NoFollowFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace ghost {

namespace {

bool removeEntry(int parentFd, const char* name, dev_t device);

// Empties an open folder. The names are read first so that removing them does not disturb
// the listing; whatever appears meanwhile makes the final removal of the folder fail.
bool removeContents(UniqueFd folder, dev_t device)
{
    const int fd = folder.get();
    // If this fails, folder still owns the descriptor and closes it. After success closedir closes
    // it, so keeping it in folder too would close it twice.
    DIR* listing = ::fdopendir(fd);
    if (!listing)
        return false;
    folder.release(); // now owned by the listing
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        names.emplace_back(entry->d_name);
    }
    bool removedAll = true;
    // The call stands left of && so that the remaining names are still tried after one has failed.
    for (const auto& name : names)
        removedAll = removeEntry(::dirfd(listing), name.c_str(), device) && removedAll;
    ::closedir(listing);
    return removedAll;
}

bool removeEntry(int parentFd, const char* name, dev_t device)
{
    struct stat info {};
    if (::fstatat(parentFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISDIR(info.st_mode))
        return ::unlinkat(parentFd, name, 0) == 0;
    UniqueFd folder;
    if (openSubfolder(parentFd, name, device, &folder) != SubfolderOpen::opened)
        return false;
    // The result can be ignored, because removing a folder that still holds something fails on the
    // next line.
    removeContents(std::move(folder), device);
    return ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0;
}

} // namespace

std::optional<qint64> removeItemBeneath(int rootFd, std::string_view relativePath)
{
    dev_t device = 0;
    if (relativePath.empty() || !deviceOf(rootFd, &device))
        return std::nullopt;

    UniqueFd current; // the folder reached so far; rootFd itself stays the caller's
    int parentFd = rootFd;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = relativePath.find('/', start);
        const std::string name(relativePath.substr(start, slash == std::string_view::npos ? std::string_view::npos
                                                                                          : slash - start));
        // Paths such as "/a", "a//b" and "a/.." end here, before anything is removed.
        if (name.empty() || name == "." || name == "..")
            return std::nullopt;
        if (slash == std::string_view::npos) {
            // The size is read first, since nothing is left to measure after the removal.
            const qint64 bytes = itemBytes(parentFd, name.c_str());
            if (!removeEntry(parentFd, name.c_str(), device))
                return std::nullopt;
            return bytes;
        }
        UniqueFd next;
        if (openSubfolder(parentFd, name.c_str(), device, &next) != SubfolderOpen::opened)
            return std::nullopt;
        // For "a/b/c" this holds a, then b, and c is removed inside b. The old folder closes only
        // after next was opened through it, so parentFd must be set again.
        current = std::move(next);
        parentFd = current.get();
        start = slash + 1;
    }
}

} // namespace ghost
