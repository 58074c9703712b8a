#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The process found holding a file open on a volume after an eject failed.
struct BlockingProcessInfo {
    qint32 pid = 0;
    QString appName;
    QString openFilePath;
    std::optional<QString> bundleIdentifier;

    qint32 id() const { return pid; }
    bool operator==(const BlockingProcessInfo&) const = default;

    // Keys "pid", "appName", "openFilePath" and, only when present, "bundleIdentifier".
    QJsonObject toJson() const;
    static std::optional<BlockingProcessInfo> fromJson(const QJsonObject& object);
};
