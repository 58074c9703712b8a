#include "platform/SpeedTestFiles.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr size_t kAlignment = 4096;
constexpr size_t kChunkBytes = 1024 * 1024;

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    // Closing can report a late write error, so the writer asks for its outcome.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// Reads to the end; false on the first error (EINVAL too, which O_DIRECT gives where the
// file system cannot read around the cache).
bool readToEnd(int fd, char* buffer, size_t chunk, int* lastError)
{
    for (;;) {
        const ssize_t got = ::read(fd, buffer, chunk);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            *lastError = errno;
            return false;
        }
    }
}

class PosixSpeedTestFiles final : public SpeedTestFiles {
public:
    bool writeNewFile(const QString& path, const QByteArray& bytes) override
    {
        Descriptor fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             0644));
        if (!fd.isValid())
            return false;
        const char* data = bytes.constData();
        size_t left = static_cast<size_t>(bytes.size());
        while (left > 0) {
            const ssize_t written = ::write(fd.get(), data, left);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            data += written;
            left -= static_cast<size_t>(written);
        }
        // The figure is meant to be the drive's: the bytes count as written once they are on it.
        if (::fsync(fd.get()) != 0)
            return false;
        return fd.close();
    }

    bool readBypassingCache(const QString& path) override
    {
        const QByteArray name = QFile::encodeName(path);
        void* raw = nullptr;
        if (::posix_memalign(&raw, kAlignment, kChunkBytes) != 0)
            return false;
        const std::unique_ptr<void, FreeDeleter> buffer(raw);
        char* bytes = static_cast<char*>(buffer.get());

        {
            Descriptor direct(::open(name.constData(), O_RDONLY | O_DIRECT | O_NOFOLLOW | O_CLOEXEC));
            if (direct.isValid()) {
                int error = 0;
                if (readToEnd(direct.get(), bytes, kChunkBytes, &error))
                    return true;
                if (error != EINVAL)
                    return false;
            }
        }

        // Without direct reads (many FUSE drivers): the file's clean pages are dropped first,
        // so the read still has to come from the drive.
        Descriptor fd(::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd.isValid())
            return false;
        ::fdatasync(fd.get());
        ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_DONTNEED);
        int error = 0;
        return readToEnd(fd.get(), bytes, kChunkBytes, &error);
    }

    void removeFile(const QString& path) override { ::unlink(QFile::encodeName(path).constData()); }
};

} // namespace

template <>
std::shared_ptr<SpeedTestFiles> makeSystemImplementation<SpeedTestFiles>()
{
    return std::make_shared<PosixSpeedTestFiles>();
}

} // namespace platform
