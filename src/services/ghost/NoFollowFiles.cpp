/*
 * Opens folders and sizes entries relative to an open descriptor, so callers go down one name at a
 * time and pass the starting folder's device number along as the boundary.
 */
#include "services/ghost/NoFollowFiles.h"

#include "platform/FolderListing.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ghost {

void UniqueFd::reset()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

UniqueFd openFolder(const QString& path)
{
    if (path.isEmpty())
        return {};
    return UniqueFd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool deviceOf(int fd, dev_t* device)
{
    return platform::fileSystemDeviceOf(fd, device);
}

SubfolderOpen openSubfolder(int parentFd, const char* name, dev_t device, UniqueFd* folder)
{
    UniqueFd opened(::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // A link opened with these flags can report ENOTDIR or ELOOP, so both mean notAFolder. errno
    // is read before another call can change it.
    if (!opened.isValid())
        return (errno == ENOTDIR || errno == ELOOP) ? SubfolderOpen::notAFolder : SubfolderOpen::failed;
    dev_t own = 0;
    if (!deviceOf(opened.get(), &own))
        return SubfolderOpen::failed;
    // Returning here closes the new descriptor through UniqueFd and leaves *folder as it was.
    if (own != device)
        return SubfolderOpen::otherFileSystem;
    *folder = std::move(opened);
    return SubfolderOpen::opened;
}

qint64 itemBytes(int parentFd, const char* name)
{
    struct stat info {};
    if (::fstatat(parentFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
        return kUnknownItemBytes;
    return static_cast<qint64>(info.st_size);
}

} // namespace ghost
