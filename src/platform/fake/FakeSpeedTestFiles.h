#pragma once

#include "platform/SpeedTestFiles.h"

#include <QMap>
#include <QStringList>

#include <chrono>
#include <mutex>
#include <thread>

namespace platform {

// Files kept in memory. A path present beforehand makes the exclusive write fail, as on a
// real drive; each call can be made to take a while so the measured speeds are known.
class FakeSpeedTestFiles final : public SpeedTestFiles {
public:
    bool writeNewFile(const QString& path, const QByteArray& bytes) override
    {
        std::this_thread::sleep_for(writeDuration);
        std::lock_guard lock(m_mutex);
        m_calls.append(QStringLiteral("write ") + path);
        if (failWrites || m_files.contains(path))
            return false;
        m_files.insert(path, bytes);
        return true;
    }
    bool readBypassingCache(const QString& path) override
    {
        std::this_thread::sleep_for(readDuration);
        std::lock_guard lock(m_mutex);
        m_calls.append(QStringLiteral("read ") + path);
        return m_files.contains(path);
    }
    void removeFile(const QString& path) override
    {
        std::lock_guard lock(m_mutex);
        m_calls.append(QStringLiteral("remove ") + path);
        m_files.remove(path);
    }

    void putFile(const QString& path, QByteArray bytes = {})
    {
        std::lock_guard lock(m_mutex);
        m_files.insert(path, std::move(bytes));
    }
    QMap<QString, QByteArray> files() const
    {
        std::lock_guard lock(m_mutex);
        return m_files;
    }
    QStringList calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

    std::chrono::milliseconds writeDuration{0};
    std::chrono::milliseconds readDuration{0};
    bool failWrites = false;

private:
    mutable std::mutex m_mutex;
    QMap<QString, QByteArray> m_files;
    QStringList m_calls;
};

} // namespace platform
