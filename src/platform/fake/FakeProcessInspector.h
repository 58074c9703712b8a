#pragma once

#include "platform/ProcessInspector.h"

#include <QList>
#include <QMap>

#include <mutex>
#include <utility>

namespace platform {

// Processes set by the test. Signals are recorded; a delivered one does not end the
// fake process, so a test sees every signal a call sent.
class FakeProcessInspector final : public ProcessInspector {
public:
    struct Process {
        ProcessIdentity identity;
        std::optional<QStringList> heldPaths; // nothing: its holdings cannot be read
        bool acceptsTerminate = true;
        bool acceptsKill = true;
    };

    std::optional<ProcessIdentity> identity(qint32 pid) const override
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_processes.find(pid); it != m_processes.end())
            return it->identity;
        return std::nullopt;
    }
    std::optional<QStringList> heldPaths(qint32 pid) const override
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_processes.find(pid); it != m_processes.end())
            return it->heldPaths;
        return std::nullopt;
    }
    bool sendSignal(qint32 pid, ProcessSignal signal) override
    {
        std::lock_guard lock(m_mutex);
        m_signals.append({pid, signal});
        auto it = m_processes.find(pid);
        if (pid < 1 || it == m_processes.end())
            return false;
        return signal == ProcessSignal::kill ? it->acceptsKill : it->acceptsTerminate;
    }

    void setProcess(qint32 pid, Process process)
    {
        std::lock_guard lock(m_mutex);
        m_processes.insert(pid, std::move(process));
    }
    QList<std::pair<qint32, ProcessSignal>> sentSignals() const
    {
        std::lock_guard lock(m_mutex);
        return m_signals;
    }

private:
    mutable std::mutex m_mutex;
    QMap<qint32, Process> m_processes;
    QList<std::pair<qint32, ProcessSignal>> m_signals;
};

} // namespace platform
