/*
 * Answers mount queries without keeping state: the entries come from readMountInfo on each call,
 * the sizes from statvfs.
 */
#include "platform/MountTable.h"

#include "platform/linux/MountInfoReader.h"

#include <sys/statvfs.h>
#include <sys/sysmacros.h>

namespace platform {

namespace {

class LibmountMountTable final : public MountTable {
public:
    // A table that cannot be read looks like an empty one to the caller.
    QList<MountEntry> entries() const override { return readMountInfo().value_or(QList<MountEntry>{}); }

    std::optional<FileSystemStats> stats(const QString& path) const override
    {
        struct statvfs info {};
        if (statvfs(path.toUtf8().constData(), &info) != 0)
            return std::nullopt;
        // Block counts are in units of f_frsize, with f_bsize standing in for zero: 1000 blocks of
        // 4096 make 4096000 bytes.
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
