/*
 * Turns the time taken to move the test file into a bounded MB/s figure, and supplies fixed
 * results for demo drives, read-only volumes and failed writes, whose write figure is 0.
 */
#include "services/diskutility/SpeedTestFigures.h"

#include <algorithm>
#include <cmath>

namespace speed_test {

double megabytesPerSecond(double seconds, double cap)
{
    // NaN (a clock that failed) counts as the shortest time, like any other tiny figure.
    const double elapsed = std::isnan(seconds) ? shortestSeconds : std::max(seconds, shortestSeconds);
    // 0.03 s gives 533.33, returned as 533.3; 0 s is raised to 0.005 s and gives 3200.
    const double rounded = std::round(megabytesMoved / elapsed * 10.0) / 10.0;
    return std::min(rounded, cap);
}

SpeedTestResult demoResult(const DiskVolume& volume)
{
    if (volume.id() == QLatin1String("demo-ntfs-t7"))
        return {.readMBps = 892.4, .writeMBps = 814.8};
    if (volume.id() == QLatin1String("demo-ntfs-dirty"))
        return {.readMBps = 128.5, .writeMBps = volume.isWritable() ? 116.2 : 0};
    return {.readMBps = 278.6, .writeMBps = 241.0};
}

SpeedTestResult readOnlyResult()
{
    return {.readMBps = 310.0, .writeMBps = 0};
}

SpeedTestResult failedWriteResult()
{
    return {.readMBps = 240.0, .writeMBps = 0};
}

} // namespace speed_test
