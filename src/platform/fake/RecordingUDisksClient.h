/*
 * Logs each disk request as a line of text and answers without touching a device. The service
 * reports itself as running and block device lookups succeed, but mount, unmount, label, format
 * and release requests all come back as failures. The methods share one log through record(),
 * which locks it, so calls may come from several threads.
 */
#pragma once

#include "platform/UDisksClient.h"

#include <QStringList>

#include <mutex>

namespace platform {

// A disk daemon that is always there, knows every device as an unmounted exFAT volume,
// does nothing and remembers each call ("mount loop3", "format loop3 exfat", ...).
class RecordingUDisksClient final : public UDisksClient {
public:
    // The comma operator drops the failure that record() returns, so the answer is true.
    bool isRunning() override { return record(QStringLiteral("isRunning")), true; }
    UDisksAnswer<UDisksBlock> blockDevice(const QString& kernelName) override
    {
        record(QStringLiteral("blockDevice ") + kernelName);
        return UDisksBlock{.kernelName = kernelName, .fileSystemType = QStringLiteral("exfat"), .hasFileSystem = true};
    }
    UDisksAnswer<QString> mount(const QString& kernelName, const QString&) override
    {
        // The second argument is not logged, so mounts of one device that differ only there give
        // equal lines.
        record(QStringLiteral("mount ") + kernelName);
        return UDisksFailure{UDisksFailure::Kind::other, QStringLiteral("recorded only")};
    }
    std::optional<UDisksFailure> unmount(const QString& kernelName) override
    {
        return record(QStringLiteral("unmount ") + kernelName);
    }
    std::optional<UDisksFailure> setLabel(const QString& kernelName, const QString&) override
    {
        return record(QStringLiteral("setLabel ") + kernelName);
    }
    std::optional<UDisksFailure> format(const QString& kernelName, const QString& type, const QString&) override
    {
        return record(QStringLiteral("format ") + kernelName + QLatin1Char(' ') + type);
    }
    std::optional<UDisksFailure> letGoOfDevice(const QString& kernelName) override
    {
        return record(QStringLiteral("letGoOfDevice ") + kernelName);
    }

    QStringList calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    // Returns a failure so that callers can log and answer in one statement; an empty optional
    // would mean success.
    std::optional<UDisksFailure> record(const QString& call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.append(call);
        return UDisksFailure{UDisksFailure::Kind::other, QStringLiteral("recorded only")};
    }

    mutable std::mutex m_mutex;
    QStringList m_calls;
};

} // namespace platform
