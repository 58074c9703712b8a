/*
 * Stores the output of privileged commands in one private file and reads it back. Writing and
 * reading both go through the same opening step, which hands out a descriptor only after checking
 * what was really opened. Writing then sets the mode, empties the file and fills it, in that
 * order; the class only binds these functions to a path.
 */
#include "platform/linux/FilePrivilegedCommandLog.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Opens path without following a final link and without waiting on a FIFO, and keeps the
// descriptor only when it is a regular file of the effective user.
int openOwnedRegularFile(const QString& path, int flags)
{
    const QByteArray native = QFile::encodeName(path);
    // The mode counts only when O_CREAT makes the file; an existing one keeps its own. O_TRUNC is
    // left out because nothing may be emptied before the checks below have passed.
    const int fd = ::open(native.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat status {};
    // Looks at the open descriptor, not at the path again, so the file checked is the file used
    // even if the name is replaced in between.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class FilePrivilegedCommandLog final : public PrivilegedCommandLog {
public:
    explicit FilePrivilegedCommandLog(QString path) : m_path(std::move(path)) {}

    void replaceContents(const QByteArray& output) override { replaceOwnedPrivateFile(m_path, output); }
    std::optional<QByteArray> contents() const override { return readOwnedPrivateFile(m_path); }

private:
    QString m_path;
};

} // namespace

bool replaceOwnedPrivateFile(const QString& path, const QByteArray& data)
{
    const int fd = openOwnedRegularFile(path, O_WRONLY | O_CREAT);
    if (fd < 0)
        return false;
    // A file of ours left readable by others (an older run, another umask) is made private
    // before anything new goes in.
    struct stat status {};
    bool ok = ::fstat(fd, &status) == 0;
    // The mask takes in the setuid, setgid and sticky bits, so only exactly 0600 is left alone;
    // 0644, for example, is changed.
    if (ok && (status.st_mode & 07777) != 0600)
        ok = ::fchmod(fd, 0600) == 0;
    ok = ok && ::ftruncate(fd, 0) == 0;
    const char* next = data.constData();
    qsizetype left = data.size();
    // write() may take less than it is given: if 60 of 100 bytes go out, the next round starts at
    // byte 60 with 40 left.
    while (ok && left > 0) {
        const ssize_t written = ::write(fd, next, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        next += written;
        left -= written;
    }
    // close() stands first so that it runs even after a failure; its own error makes the result
    // false too.
    ok = ::close(fd) == 0 && ok;
    return ok;
}

// Nothing means the file could not be opened, accepted or fully read; an empty file gives an empty
// array.
std::optional<QByteArray> readOwnedPrivateFile(const QString& path)
{
    const int fd = openOwnedRegularFile(path, O_RDONLY);
    if (fd < 0)
        return std::nullopt;
    QByteArray contents;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        contents.append(buffer, got);
    }
    ::close(fd);
    return contents;
}

std::shared_ptr<PrivilegedCommandLog> makeFilePrivilegedCommandLog(const QString& path)
{
    return std::make_shared<FilePrivilegedCommandLog>(path);
}

template <>
std::shared_ptr<PrivilegedCommandLog> makeSystemImplementation<PrivilegedCommandLog>()
{
    return makeFilePrivilegedCommandLog(QLatin1String(kPrivilegedCommandLogPath));
}

} // namespace platform
