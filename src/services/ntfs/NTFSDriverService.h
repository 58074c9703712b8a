#pragma once

#include "core/model/DiskVolume.h"
#include "core/text/DistributionTrack.h"
#include "services/common/ServiceResult.h"
#include "services/ntfs/NTFSDriverEnvironment.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// Mounts NTFS volumes read/write through the ntfs-3g engine run as root, and back to the
// system's read-only mount. Keeps no state between calls; safe to use from any thread,
// though its asynchronous operations resume on the thread that awaits them.
class NTFSDriverService {
public:
    static NTFSDriverService& shared();

    // The first executable file of that name in the engine's folders: the application's
    // resources, then the usual system folders.
    std::optional<QString> locateBinary(const QString& name) const;
    NTFSDriverEnvironment inspectEnvironment() const;
    // True when the path is the root or inside of a mount that can really be written: never
    // for the system's own mounts, always for an NFS-backed engine mount, otherwise when
    // the mount is not read-only. Blocking (it asks the file system).
    bool isMountPointTrulyWritable(const QString& path) const;

    // Replaces the volume's mount with a read/write engine mount and returns its path, or
    // gives the volume back to the system and returns why it failed. The volume is taken
    // by value: the operation outlives the caller's expression. The track has no effect.
    QCoro::Task<ServiceResult<QString>> mountReadWrite(DiskVolume volume, DistributionTrack track);
    // The same operation: the mount script's retry branch is what clears the dirty flag.
    QCoro::Task<ServiceResult<QString>> repairDirtyBitAndMount(DiskVolume volume, DistributionTrack track);
    // Unmounts the volume and has the disk utility mount it read-only again. Succeeds with
    // the volumes folder + "/" + name.
    QCoro::Task<ServiceResult<QString>> mountReadOnly(DiskVolume volume);

    NTFSDriverService(const NTFSDriverService&) = delete;
    NTFSDriverService& operator=(const NTFSDriverService&) = delete;

private:
    NTFSDriverService() = default;

    // Runs a tool with its output discarded and waits for it; -1 when it cannot start.
    static int runProcess(const QString& program, const QStringList& arguments);
};
