/*
 * Reads a file system's label, type, UUID and version from a device through libblkid. One probe
 * serves up to two passes: over the likely types, then over all types if that found nothing. A
 * device that cannot be opened or recognised gives empty values with probed false.
 */
#include "platform/linux/Superblock.h"

#include <QByteArray>

#include <vector>

#include <blkid/blkid.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

SuperblockValues probeSuperblock(const QString& devicePath, const QStringList& likelyTypes)
{
    SuperblockValues values;
    // O_NONBLOCK keeps the open from waiting for the device to become ready.
    const int fd = ::open(devicePath.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return values;
    blkid_probe probe = blkid_new_probe();
    if (probe && blkid_probe_set_device(probe, fd, 0, 0) == 0) {
        blkid_probe_enable_superblocks(probe, 1);
        blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID | BLKID_SUBLKS_TYPE |
                                                     BLKID_SUBLKS_VERSION);
        blkid_probe_enable_partitions(probe, 0);

        bool found = false;
        if (!likelyTypes.isEmpty()) {
            std::vector<QByteArray> names;
            for (const QString& type : likelyTypes)
                names.push_back(type.toLatin1());
            // These pointers lead into the arrays in names, which must therefore stay unchanged
            // until the probe has run; a null ends the list.
            std::vector<char*> list;
            for (auto& name : names)
                list.push_back(name.data());
            list.push_back(nullptr);
            blkid_probe_filter_superblocks_type(probe, BLKID_FLTR_ONLYIN, list.data());
            // Only 0 is a clear result: nothing found (1), conflicting signatures (-2) and errors
            // (-1) all lead to the full pass.
            found = blkid_do_safeprobe(probe) == 0;
            // Without this the second pass would still be limited to the likely types.
            blkid_probe_reset_superblocks_filter(probe);
        }
        if (!found)
            found = blkid_do_safeprobe(probe) == 0;

        if (found) {
            values.probed = true;
            const auto value = [probe](const char* name) -> std::optional<QString> {
                const char* data = nullptr;
                // The text belongs to the probe, so it is copied before the probe is freed; an
                // empty value counts as missing.
                if (blkid_probe_lookup_value(probe, name, &data, nullptr) == 0 && data && *data)
                    return QString::fromUtf8(data);
                return std::nullopt;
            };
            values.label = value("LABEL");
            values.type = value("TYPE");
            values.uuid = value("UUID");
            values.version = value("VERSION");
        }
    }
    if (probe)
        blkid_free_probe(probe);
    ::close(fd);
    return values;
}

} // namespace platform
