#include "platform/linux/MountInfoReader.h"

#include <QFile>

#include <libmount/libmount.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace platform {

namespace {

QString text(const char* value)
{
    return value ? QString::fromUtf8(value) : QString();
}

} // namespace

namespace {

const char* const kOwnTable = "/proc/self/mountinfo";

std::optional<QList<MountEntry>> parseMountInfo(const char* path)
{
    libmnt_table* table = mnt_new_table_from_file(path);
    if (!table)
        return std::nullopt;
    QList<MountEntry> result;
    libmnt_iter* iterator = mnt_new_iter(MNT_ITER_FORWARD);
    libmnt_fs* fs = nullptr;
    while (mnt_table_next_fs(table, iterator, &fs) == 0) {
        MountEntry entry;
        entry.id = mnt_fs_get_id(fs);
        entry.parentId = mnt_fs_get_parent_id(fs);
        entry.source = text(mnt_fs_get_source(fs));
        entry.mountPoint = text(mnt_fs_get_target(fs));
        entry.fileSystemType = text(mnt_fs_get_fstype(fs));
        char* options = mnt_fs_strdup_options(fs);
        entry.options = text(options);
        free(options);
        entry.readOnly = mnt_optstr_get_option(mnt_fs_get_vfs_options(fs), "ro", nullptr, nullptr) == 0;
        entry.deviceNumber = mnt_fs_get_devno(fs);
        entry.root = text(mnt_fs_get_root(fs));
        entry.isPseudo = mnt_fs_is_pseudofs(fs) != 0;
        entry.isNetwork = mnt_fs_is_netfs(fs) != 0;
        result.append(entry);
    }
    mnt_free_iter(iterator);
    mnt_unref_table(table);
    return result;
}

// This process's table as last parsed, and a descriptor of it that the kernel marks with
// POLLPRI whenever the namespace's mounts change. Polling resets the mark, so a change that
// lands between the poll and the parse is seen by this parse and reported again by the next
// poll: never missed, at worst parsed once more.
class OwnMountTable {
public:
    std::optional<QList<MountEntry>> read()
    {
        std::lock_guard lock(m_mutex);
        if (m_watch < 0)
            m_watch = ::open(kOwnTable, O_RDONLY | O_CLOEXEC);
        bool changed = !m_parsed || m_watch < 0;
        if (!changed) {
            pollfd watch{.fd = m_watch, .events = POLLPRI, .revents = 0};
            changed = ::poll(&watch, 1, 0) != 0; // a change, or an error: read anew
        }
        if (changed) {
            m_parsed = parseMountInfo(kOwnTable);
            m_generation.fetch_add(1);
        }
        return m_parsed;
    }

    quint64 generation() const { return m_generation.load(); }

private:
    std::mutex m_mutex;
    int m_watch = -1; // kept open for the process's life
    std::optional<QList<MountEntry>> m_parsed;
    std::atomic<quint64> m_generation{0};
};

OwnMountTable& ownMountTable()
{
    static auto* own = new OwnMountTable; // never destroyed: workers may ask until the end
    return *own;
}

} // namespace

std::optional<QList<MountEntry>> readMountInfo(const QString& path)
{
    if (path.isEmpty())
        return ownMountTable().read();
    return parseMountInfo(QFile::encodeName(path).constData());
}

quint64 ownMountTableGeneration()
{
    return ownMountTable().generation();
}

std::optional<ConfiguredMount> configuredMountAt(const QString& mountPoint, const QString& fstabPath)
{
    libmnt_table* table = mnt_new_table_from_file(fstabPath.toLocal8Bit().constData());
    if (!table)
        return std::nullopt;
    std::optional<ConfiguredMount> found;
    // The last line for a mount point is the one that counts, as for mount(8).
    if (libmnt_fs* fs = mnt_table_find_target(table, mountPoint.toLocal8Bit().constData(), MNT_ITER_BACKWARD)) {
        found = ConfiguredMount{.source = text(mnt_fs_get_source(fs)), .fileSystemType = text(mnt_fs_get_fstype(fs))};
        libmnt_cache* cache = mnt_new_cache();
        if (char* resolved = mnt_resolve_spec(mnt_fs_get_source(fs), cache)) {
            found->source = QString::fromUtf8(resolved);
            if (!cache)
                free(resolved); // without a cache the caller owns the text
        }
        mnt_unref_cache(cache);
    }
    mnt_unref_table(table);
    return found;
}

} // namespace platform
