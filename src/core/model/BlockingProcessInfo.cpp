/*
 * Turns the record into a JSON object and back; reading gives no value unless the required fields
 * are there with the right types.
 */
#include "core/model/BlockingProcessInfo.h"

QJsonObject BlockingProcessInfo::toJson() const
{
    QJsonObject object{{QStringLiteral("pid"), pid},
                       {QStringLiteral("appName"), appName},
                       {QStringLiteral("openFilePath"), openFilePath}};
    if (bundleIdentifier)
        object.insert(QStringLiteral("bundleIdentifier"), *bundleIdentifier);
    return object;
}

std::optional<BlockingProcessInfo> BlockingProcessInfo::fromJson(const QJsonObject& object)
{
    const auto pid = object.value(QStringLiteral("pid"));
    const auto appName = object.value(QStringLiteral("appName"));
    const auto path = object.value(QStringLiteral("openFilePath"));
    // A missing key yields an undefined value, which fails these type checks as well.
    if (!pid.isDouble() || !appName.isString() || !path.isString())
        return std::nullopt;
    const double pidNumber = pid.toDouble();
    // JSON numbers are doubles, so the pid must survive the trip through an integer: 12.5 becomes
    // 12, differs and is refused.
    if (pidNumber != static_cast<double>(static_cast<qint32>(pidNumber)))
        return std::nullopt;
    BlockingProcessInfo info{static_cast<qint32>(pidNumber), appName.toString(), path.toString(), std::nullopt};
    const auto bundle = object.value(QStringLiteral("bundleIdentifier"));
    // A missing or null identifier leaves the field empty, while another type, such as a number,
    // refuses the whole record.
    if (bundle.isString())
        info.bundleIdentifier = bundle.toString();
    else if (!bundle.isUndefined() && !bundle.isNull())
        return std::nullopt;
    return info;
}
