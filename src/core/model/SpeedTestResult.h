#pragma once

#include <QDateTime>
#include <QJsonObject>

#include <optional>

// One quick speed measurement of a volume, in megabytes per second.
struct SpeedTestResult {
    double readMBps = 0;
    double writeMBps = 0; // 0 or less: the volume could only be read
    QDateTime timestamp = QDateTime::currentDateTimeUtc();

    bool isReadOnlyMeasurement() const { return writeMBps <= 0; }
    bool operator==(const SpeedTestResult&) const = default;

    // Keys "readMBps", "writeMBps" and "timestamp" (ISO 8601 with milliseconds, UTC).
    QJsonObject toJson() const;
    static std::optional<SpeedTestResult> fromJson(const QJsonObject& object);
};
