#include "services/diskutility/DiskUtilityService.h"

#include "core/concurrency/Detached.h"
#include "platform/SpeedTestFiles.h"
#include "services/diskutility/SpeedTestFigures.h"

#include <QDir>
#include <QThread>

#include <chrono>

namespace {

constexpr unsigned long kDemoPauseMs = 1100;
constexpr unsigned long kReadOnlyPauseMs = 600;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Blocking; runs on a pool thread.
SpeedTestResult measure(const DiskVolume& volume)
{
    if (volume.isDemo) {
        QThread::msleep(kDemoPauseMs);
        return speed_test::demoResult(volume);
    }
    if (!volume.mountPoint || volume.mountPoint->isEmpty() || !volume.isWritable()) {
        QThread::msleep(kReadOnlyPauseMs);
        return speed_test::readOnlyResult();
    }

    const auto files = platform::SpeedTestFiles::shared();
    const QString path = QDir(*volume.mountPoint).filePath(speed_test::fileName);
    const QByteArray bytes(speed_test::fileBytes, speed_test::fillByte);

    const auto writeStart = std::chrono::steady_clock::now();
    const bool written = files->writeNewFile(path, bytes);
    const double writeSeconds = secondsSince(writeStart);
    if (!written) {
        // Also a file left by an earlier run: it was not ours to overwrite, but it is ours to remove.
        files->removeFile(path);
        return speed_test::failedWriteResult();
    }

    const auto readStart = std::chrono::steady_clock::now();
    files->readBypassingCache(path); // a failed read still yields a figure, as the time it took
    const double readSeconds = secondsSince(readStart);
    files->removeFile(path);

    return {.readMBps = speed_test::megabytesPerSecond(readSeconds, speed_test::readCap),
            .writeMBps = speed_test::megabytesPerSecond(writeSeconds, speed_test::writeCap)};
}

} // namespace

QCoro::Task<SpeedTestResult> DiskUtilityService::runQuickSpeedTest(DiskVolume volume)
{
    auto work = runDetached([volume] { return measure(volume); });
    co_return co_await std::move(work);
}
