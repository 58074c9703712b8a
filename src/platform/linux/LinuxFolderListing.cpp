/*
 * Reads a folder through getdents64 in large blocks and hands out the entries one at a time: next
 * walks the records in the buffer and calls refill when they are used up. Two further helpers
 * inspect an open descriptor, one for the kind of file system behind it and one for its device
 * number.
 */
#include "platform/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Large enough that a FUSE driver can answer a whole folder of a few hundred entries in one
// request where the kernel allows it.
constexpr std::size_t kBufferBytes = 64 * 1024;

FolderEntryKind kindOf(unsigned char type)
{
    switch (type) {
    case DT_DIR:
        return FolderEntryKind::folder;
    case DT_LNK:
        return FolderEntryKind::link;
    // Some file systems do not report a type with the name; the caller has to find it out by other
    // means.
    case DT_UNKNOWN:
        return FolderEntryKind::unknown;
    default:
        return FolderEntryKind::other;
    }
}

// Matches exactly "." and "..", so names such as ".config" or "..a" are still listed.
bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

constexpr long kFuseSuperMagic = 0x65735546;
constexpr long kCifsMagic = 0xFF534D42;
constexpr long kSmb2Magic = 0xFE534D42;
constexpr long kCephMagic = 0x00c36400;
constexpr long kV9fsMagic = 0x01021997;

} // namespace

FolderReader::FolderReader(int folderFd)
    : m_fd(folderFd)
    , m_buffer(new char[kBufferBytes])
{
}

FolderReader::~FolderReader() = default;

bool FolderReader::refill()
{
    for (;;) {
        const ssize_t read = ::getdents64(m_fd, m_buffer.get(), kBufferBytes);
        if (read > 0) {
            m_filled = static_cast<std::size_t>(read);
            m_offset = 0;
            return true;
        }
        // A signal that interrupts the call is no error, so the read is repeated.
        if (read < 0 && errno == EINTR)
            continue;
        // Zero bytes mean the end of the folder, a negative result a failure. Both set m_ended, so
        // next stops asking, and m_failed tells a cut-off listing from a complete one.
        m_failed = read < 0;
        m_ended = true;
        return false;
    }
}

const FolderEntry* FolderReader::next()
{
    while (!m_ended) {
        if (m_offset >= m_filled && !refill())
            return nullptr;
        const auto* raw = reinterpret_cast<const dirent64*>(m_buffer.get() + m_offset);
        // Records differ in length, so the step comes from the record itself. It is taken before
        // the dot test; otherwise the continue would meet the same record forever.
        m_offset += raw->d_reclen;
        if (isDotOrDotDot(raw->d_name))
            continue;
        m_entry = {.name = raw->d_name, .kind = kindOf(raw->d_type)};
        // The result points at m_entry, which the next call overwrites.
        return &m_entry;
    }
    return nullptr;
}

bool isLatencyBoundFileSystem(int fd)
{
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0)
        return false;
    switch (static_cast<long>(info.f_type)) {
    case kFuseSuperMagic:
    case NFS_SUPER_MAGIC:
    case kCifsMagic:
    case kSmb2Magic:
    case kCephMagic:
    case kV9fsMagic:
        return true;
    default:
        return false;
    }
}

bool fileSystemDeviceOf(int fd, dev_t* device)
{
    struct statx info {};
    // The device number comes from the mount itself; no attribute needs refreshing for it.
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, 0, &info) == 0) {
        *device = makedev(info.stx_dev_major, info.stx_dev_minor);
        return true;
    }
    // Where statx fails, for example on a kernel without it, fstat supplies the number. The output
    // is written only on success.
    struct stat plain {};
    if (::fstat(fd, &plain) != 0)
        return false;
    *device = plain.st_dev;
    return true;
}

} // namespace platform
