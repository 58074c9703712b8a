#pragma once

#include "platform/PlatformSlot.h"

#include <QByteArray>
#include <QString>

namespace platform {

// The file work of the quick speed test, done so that the figures are the drive's and not
// the memory's. Blocking: call from a worker thread.
class SpeedTestFiles {
public:
    virtual ~SpeedTestFiles() = default;

    // Creates path as a new file (never through a link, never over an existing entry),
    // writes bytes and returns once they have reached the drive. False on any failure.
    virtual bool writeNewFile(const QString& path, const QByteArray& bytes) = 0;
    // Reads the whole file from the drive, bypassing what the system holds of it in memory.
    virtual bool readBypassingCache(const QString& path) = 0;
    // Removes the entry at path (a link goes as a link). Failures are ignored.
    virtual void removeFile(const QString& path) = 0;

    static std::shared_ptr<SpeedTestFiles> shared() { return PlatformSlot<SpeedTestFiles>::get(); }
    static void install(std::shared_ptr<SpeedTestFiles> f) { PlatformSlot<SpeedTestFiles>::install(std::move(f)); }
};

} // namespace platform
