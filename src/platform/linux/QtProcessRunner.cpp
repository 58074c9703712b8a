/*
 * Runs a child process while the calling thread waits, and returns its output and how it ended.
 * Environment and redirections are set first because they take effect only at the start; then
 * input is written, the child is awaited, stopped if it overruns its time, and its output
 * collected. A child that does not start gives a result without the started mark.
 */
#include "platform/ProcessRunner.h"

#include <QProcess>

namespace platform {

namespace {

// Time a child gets between SIGTERM and SIGKILL.
constexpr int kTerminateGraceMs = 1000;

class QtProcessRunner final : public ProcessRunner {
public:
    ProcessResult run(const ProcessRequest& request) override
    {
        ProcessResult result;
        QProcess process;
        process.setProgram(request.program);
        process.setArguments(request.arguments);

        // setProcessEnvironment replaces everything the child would inherit, so the changes are
        // made to a copy of the current environment.
        if (request.cLocale || !request.environment.isEmpty()) {
            auto environment = QProcessEnvironment::systemEnvironment();
            if (request.cLocale) {
                environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
                environment.insert(QStringLiteral("LANG"), QStringLiteral("C"));
            }
            // Applied last, so the request's own LC_ALL or LANG wins over the C locale.
            for (auto it = request.environment.begin(); it != request.environment.end(); ++it)
                environment.insert(it.key(), it.value());
            process.setProcessEnvironment(environment);
        }

        if (!request.captureOutput) {
            process.setStandardOutputFile(QProcess::nullDevice());
            process.setStandardErrorFile(QProcess::nullDevice());
        } else if (request.mergeStandardError) {
            process.setProcessChannelMode(QProcess::MergedChannels);
        }
        if (!request.standardInput)
            process.setStandardInputFile(QProcess::nullDevice());

        if (request.program.isEmpty())
            return result;
        process.start(QIODevice::ReadWrite);
        if (!process.waitForStarted(-1))
            return result;
        result.started = true;

        if (request.standardInput) {
            process.write(*request.standardInput);
            // Closes the pipe once the pending input is written; a child that reads to the end
            // would otherwise wait on.
            process.closeWriteChannel();
        }

        const int limit = request.timeout ? static_cast<int>(request.timeout->count()) : -1;
        if (!process.waitForFinished(limit)) {
            // waitForFinished also returns false for a process that is no longer running, so the
            // state decides whether this was a timeout.
            if (process.state() != QProcess::NotRunning) {
                result.timedOut = true;
                process.terminate();
                if (!process.waitForFinished(kTerminateGraceMs)) {
                    process.kill();
                    process.waitForFinished(kTerminateGraceMs * 5); // a child stuck in the kernel must not hang us for ever
                }
            }
        }

        if (request.captureOutput) {
            result.standardOutput = process.readAllStandardOutput();
            if (!request.mergeStandardError)
                result.standardError = process.readAllStandardError();
        }
        // A child that timed out gets no exit status, even if it answers SIGTERM by exiting with
        // 0.
        if (!result.timedOut && process.exitStatus() == QProcess::NormalExit)
            result.exitStatus = process.exitCode();
        return result;
    }
};

} // namespace

template <>
std::shared_ptr<ProcessRunner> makeSystemImplementation<ProcessRunner>()
{
    return std::make_shared<QtProcessRunner>();
}

} // namespace platform
