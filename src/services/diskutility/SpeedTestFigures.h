#pragma once

#include "core/model/DiskVolume.h"
#include "core/model/SpeedTestResult.h"

#include <QString>

// The numbers of the quick speed test.
namespace speed_test {

inline const QString fileName = QStringLiteral(".brindleaf_speedtest.tmp");
inline constexpr qint64 fileBytes = 16 * 1024 * 1024;
inline constexpr char fillByte = 0x5A;
inline constexpr double megabytesMoved = 16.0;
inline constexpr double shortestSeconds = 0.005;
inline constexpr double readCap = 3500.0;
inline constexpr double writeCap = 3200.0;

// The speed of moving the test file in `seconds` (at least shortestSeconds), in MB/s,
// rounded to one decimal (halves away from zero), then cut to `cap`.
double megabytesPerSecond(double seconds, double cap);

// The figures a demo drive shows.
SpeedTestResult demoResult(const DiskVolume& volume);
// A volume that cannot be written: only a nominal read figure.
SpeedTestResult readOnlyResult();
// The test file could not be written.
SpeedTestResult failedWriteResult();

} // namespace speed_test
