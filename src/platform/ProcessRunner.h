#pragma once

#include "platform/PlatformSlot.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace platform {

struct ProcessRequest {
    QString program;                  // absolute path; never looked up through PATH
    QStringList arguments;            // passed as they are: no shell sees them
    std::optional<QByteArray> standardInput; // written, then the pipe is closed
    std::optional<std::chrono::milliseconds> timeout; // SIGTERM at the limit, SIGKILL shortly after
    bool captureOutput = false;       // otherwise standard output and error are discarded
    bool mergeStandardError = false;  // with captureOutput: error text joins standard output
    bool cLocale = false;             // LC_ALL=C, for output that is parsed
    QMap<QString, QString> environment; // added to (or replacing in) the inherited environment
};

struct ProcessResult {
    int exitStatus = -1;   // the child's exit code; -1 when it could not start, crashed or was killed
    bool started = false;
    bool timedOut = false;
    QByteArray standardOutput;
    QByteArray standardError;

    bool succeeded() const { return started && exitStatus == 0; }
};

// The one way this system starts child processes. run() blocks the calling thread until
// the child has exited (or was killed at its time-out); call it from a worker thread.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    virtual ProcessResult run(const ProcessRequest& request) = 0;

    static std::shared_ptr<ProcessRunner> shared() { return PlatformSlot<ProcessRunner>::get(); }
    static void install(std::shared_ptr<ProcessRunner> r) { PlatformSlot<ProcessRunner>::install(std::move(r)); }
};

} // namespace platform
