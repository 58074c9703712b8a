/*
 * Simulates a privileged NTFS mount: a hook on command execution answers the sudo program by
 * making kPath report writable statistics. A test takes its volumes from the two builders and can
 * use the atomic flags, read by the hook on each sudo command, to hold the script halfway or to
 * empty the volume list after the mount. The two semaphores pass control between the test and a
 * held script.
 */
#pragma once

#include "ReadWriteEjectFixture.h"

#include "core/settings/AppSettings.h"

#include <QSemaphore>

// An NTFS drive the system mounted read-only at kPath, which the engine can mount
// read/write: the administrator runner's mount script "works" and the mount point then
// reads as writable.
class ReadWriteNtfsFixture : public ReadWriteEjectFixture {
protected:
    static constexpr qint64 GB = 1000000000;
    inline static const QString kPath = QStringLiteral("/media/alice/WIN");
    // This is "uuid:" followed by the uuid that ntfsDrive() reports, so the two literals must
    // change together.
    inline static const QString kKey = QStringLiteral("uuid:6A1C93F21C93BB0F");

    void SetUp() override
    {
        ReadWriteEjectFixture::SetUp();
        volumeList->setPresentDevices({QStringLiteral("sdb1"), QStringLiteral("sdc1")});
        setOnCommand([this](const platform::ProcessRequest& r) {
            if (r.program != tools->sudo)
                return;
            // Counted before the hold, so a test that has waited on rootScriptEntered already
            // finds this script in the count.
            rootScripts.fetchAndAddRelaxed(1);
            if (holdRootScripts) {
                rootScriptEntered.release();
                // The thread running the hook stops here until the test releases a permit, and
                // each held script uses up one. The mount point turns writable only after that.
                rootScriptMayGo.acquire();
            }
            mountTable->setStats(kPath, platform::FileSystemStats{.totalBytes = 1, .readOnly = false});
            if (mountScriptTakesVolumeAway)
                volumeList->setVolumes({});
        });
    }

    static TestVolume ntfsDrive(bool readWrite = false)
    {
        return {.path = kPath,
                .source = QStringLiteral("/dev/sdb1"),
                .type = QStringLiteral("fuseblk"),
                .values = {.name = QStringLiteral("WIN"), .totalCapacity = 500 * GB, .availableCapacity = GB,
                           .isRemovable = false, .isEjectable = true, .isInternal = false, .isLocal = true,
                           .isReadOnly = !readWrite, .formatDescription = QStringLiteral("Windows NT File System (NTFS)")},
                .trulyWritable = readWrite,
                .uuid = QStringLiteral("6A1C93F21C93BB0F")};
    }

    // Device and uuid are fixed, so two drives from this builder differ only in their path.
    static TestVolume exfatDrive(const QString& path)
    {
        return {.path = path,
                .source = QStringLiteral("/dev/sdc1"),
                .type = QStringLiteral("fuseblk"),
                .values = {.name = QStringLiteral("CAM"), .totalCapacity = 64 * GB, .availableCapacity = GB,
                           .isRemovable = true, .isEjectable = true, .isInternal = false, .isLocal = true,
                           .formatDescription = QStringLiteral("ExFAT")},
                .uuid = QStringLiteral("1234-ABCD")};
    }

    void withoutEngine() { engine->setExecutables({}); }

    // Returns a copy, so call it again after a change to see the new state.
    DiskVolume win() const { return recordAt(kPath); }

    QAtomicInt rootScripts = 0;
    std::atomic<bool> mountScriptTakesVolumeAway = false;
    std::atomic<bool> holdRootScripts = false;
    QSemaphore rootScriptEntered;
    QSemaphore rootScriptMayGo;
};
