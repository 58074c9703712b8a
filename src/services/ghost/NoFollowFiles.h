#pragma once

#include <QString>

#include <sys/types.h>

// File access for walking and cleaning what is on a volume, which anyone may have written:
// everything below the folder the caller names is reached relative to an open folder,
// without following a symbolic link and without leaving that folder's file system.
namespace ghost {

// What an item counts when its size cannot be read or it has none (folders, links).
inline constexpr qint64 kUnknownItemBytes = 4096;

// An owned file descriptor; -1 when nothing is open.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = other.release();
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset();

private:
    int m_fd = -1;
};

// The folder the caller names (a mount point or a chosen folder). Its own path is trusted
// as given, links included; only what lies below it is not.
UniqueFd openFolder(const QString& path);

// The file system an open folder belongs to.
bool deviceOf(int fd, dev_t* device);

enum class SubfolderOpen { opened, otherFileSystem, notAFolder, failed };

// Opens the folder `name` directly in parentFd; a link is never followed, and a folder of
// another file system (a nested mount) is refused and not kept open.
SubfolderOpen openSubfolder(int parentFd, const char* name, dev_t device, UniqueFd* folder);

// The size of a regular file; kUnknownItemBytes for anything else or when it cannot be read.
qint64 itemBytes(int parentFd, const char* name);

} // namespace ghost
