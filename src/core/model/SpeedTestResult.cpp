/*
 * Writes a speed test result to JSON and reads it back, giving no value when a field is missing,
 * wrongly typed or not a date.
 */
#include "core/model/SpeedTestResult.h"

QJsonObject SpeedTestResult::toJson() const
{
    // The time is written in UTC with milliseconds, so the text does not depend on the local time
    // zone.
    return QJsonObject{{QStringLiteral("readMBps"), readMBps},
                       {QStringLiteral("writeMBps"), writeMBps},
                       {QStringLiteral("timestamp"), timestamp.toUTC().toString(Qt::ISODateWithMs)}};
}

std::optional<SpeedTestResult> SpeedTestResult::fromJson(const QJsonObject& object)
{
    const auto read = object.value(QStringLiteral("readMBps"));
    const auto write = object.value(QStringLiteral("writeMBps"));
    const auto stamp = object.value(QStringLiteral("timestamp"));
    if (!read.isDouble() || !write.isDouble() || !stamp.isString())
        return std::nullopt;
    auto when = QDateTime::fromString(stamp.toString(), Qt::ISODateWithMs);
    // A string that is not an ISO date passes the type check above and is caught only here.
    if (!when.isValid())
        return std::nullopt;
    return SpeedTestResult{read.toDouble(), write.toDouble(), when.toUTC()};
}
