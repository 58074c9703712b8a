#include "platform/MountTable.h"

#include <libmount/libmount.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

namespace platform {

namespace {

QString text(const char* value)
{
    return value ? QString::fromUtf8(value) : QString();
}

class LibmountMountTable final : public MountTable {
public:
    QList<MountEntry> entries() const override
    {
        QList<MountEntry> result;
        libmnt_table* table = mnt_new_table_from_file("/proc/self/mountinfo");
        if (!table)
            return result;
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
            result.append(entry);
        }
        mnt_free_iter(iterator);
        mnt_unref_table(table);
        return result;
    }

    std::optional<FileSystemStats> stats(const QString& path) const override
    {
        struct statvfs info {};
        if (statvfs(path.toUtf8().constData(), &info) != 0)
            return std::nullopt;
        const auto block = static_cast<qint64>(info.f_frsize ? info.f_frsize : info.f_bsize);
        return FileSystemStats{.totalBytes = static_cast<qint64>(info.f_blocks) * block,
                               .freeBytes = static_cast<qint64>(info.f_bavail) * block,
                               .readOnly = (info.f_flag & ST_RDONLY) != 0};
    }
};

} // namespace

template <>
std::shared_ptr<MountTable> makeSystemImplementation<MountTable>()
{
    return std::make_shared<LibmountMountTable>();
}

} // namespace platform
