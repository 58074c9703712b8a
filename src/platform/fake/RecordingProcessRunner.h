/*
 * Stands in for launching processes: run() stores the request, then returns what the current
 * handler makes of it, or a plain success when none is set. One mutex guards handler and request
 * list, so threads may run requests while another swaps the handler or reads the history.
 */
#pragma once

#include "platform/ProcessRunner.h"

#include <QList>

#include <functional>
#include <mutex>

namespace platform {

// Records every request and answers from a handler (by default: exit status 0, no output).
class RecordingProcessRunner final : public ProcessRunner {
public:
    using Handler = std::function<ProcessResult(const ProcessRequest&)>;

    explicit RecordingProcessRunner(Handler handler = {}) : m_handler(std::move(handler)) {}

    ProcessResult run(const ProcessRequest& request) override
    {
        Handler handler;
        {
            std::lock_guard lock(m_mutex);
            m_requests.append(request);
            handler = m_handler;
        }
        // Called on a copy after the lock is released: the mutex is not recursive, so a handler
        // that calls requests() or setHandler() would otherwise deadlock. Handlers of concurrent
        // runs can overlap.
        if (handler)
            return handler(request);
        ProcessResult result;
        result.started = true;
        result.exitStatus = 0;
        return result;
    }

    void setHandler(Handler handler)
    {
        std::lock_guard lock(m_mutex);
        m_handler = std::move(handler);
    }
    QList<ProcessRequest> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    // "program arg1 arg2 ..." per request, for compact assertions.
    QStringList commandLines() const
    {
        QStringList lines;
        // Loops over a snapshot, without the lock. Arguments are not quoted, so {"a b"} and {"a",
        // "b"} look alike.
        for (const auto& r : requests())
            lines.append((QStringList{r.program} + r.arguments).join(QLatin1Char(' ')));
        return lines;
    }

    static ProcessResult exited(int status, QByteArray output = {}, QByteArray error = {})
    {
        ProcessResult result;
        result.started = true;
        result.exitStatus = status;
        result.standardOutput = std::move(output);
        result.standardError = std::move(error);
        return result;
    }

private:
    mutable std::mutex m_mutex;
    Handler m_handler;
    QList<ProcessRequest> m_requests;
};

} // namespace platform
