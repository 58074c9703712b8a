#pragma once

#include <cstddef>
#include <memory>
#include <sys/types.h>

// Reading folders the way walks over whole volumes need it: many entries per call to the
// kernel, with the kind of each entry where the file system tells it, so that a walk need not
// ask about every entry on its own.
namespace platform {

enum class FolderEntryKind : unsigned char { unknown, folder, link, other };

struct FolderEntry {
    const char* name; // valid until the next call of next()
    FolderEntryKind kind;
};

// Lists one open folder; the descriptor stays the caller's. "." and ".." are left out.
class FolderReader {
public:
    explicit FolderReader(int folderFd);
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // The next entry; nullptr at the end or on a read error (failed() tells which).
    const FolderEntry* next();
    bool failed() const { return m_failed; }

private:
    bool refill();

    int m_fd;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_filled = 0;
    std::size_t m_offset = 0;
    bool m_failed = false;
    bool m_ended = false;
    FolderEntry m_entry{};
};

// The folder lies on a file system whose every call travels to a server or a user-space
// driver (FUSE, network shares), where reading several folders at once hides the latency.
bool isLatencyBoundFileSystem(int fd);

// The file system an open file belongs to, from what the kernel already knows (a user-space
// driver is not asked again).
bool fileSystemDeviceOf(int fd, dev_t* device);

} // namespace platform
