/*
 * Lets the test program play the application when an environment variable is set: it runs a JSON
 * list of commands through DiskUtilityService and prints one marked report line. Fakes replace the
 * user defaults, the languages and the password prompt, while real process runs pass through a
 * recorder that counts them. All of these are installed before the first command.
 */
#include "AdminRunnerChild.h"

#include "platform/fake/InMemoryUserDefaults.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/RecordingProcessRunner.h"
#include "platform/fake/ScriptedPasswordPrompt.h"
#include "platform/linux/FilePrivilegedCommandLog.h"
#include "services/diskutility/DiskUtilityService.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

// Runs like the application: the runner on a pool thread while the GUI thread turns its
// event loop (the keychain's work and the alert are handed to it). Everything real except
// the person at the alert, whose answers are read from standard input.
int runAsApplication()
{
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 2;
    QList<QByteArray> lines = input.readAll().split('\n');
    // Input ending in a newline splits into one entry too many: "a\nb\n" gives "a", "b" and "".
    // Only that last one is dropped, so an empty line further up stays an empty answer.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QList<std::optional<QString>> answers;
    for (const QByteArray& line : lines)
        answers.append(QString::fromUtf8(line));
    input.close();

    platform::UserDefaults::install(std::make_shared<platform::InMemoryUserDefaults>());
    platform::PreferredLanguages::install(
        std::make_shared<platform::FixedPreferredLanguages>(QStringList{QStringLiteral("en-US")}));
    platform::PrivilegedCommandLog::install(
        platform::makeFilePrivilegedCommandLog(qEnvironmentVariable(admin_runner_child::kLogVariable)));
    const auto prompt = std::make_shared<platform::ScriptedPasswordPrompt>(answers);
    platform::PasswordPrompt::install(prompt);
    // Taken before the recorder is installed, so that the lambda forwards to the real runner and
    // not back to the recorder.
    const auto system = platform::ProcessRunner::shared();
    const auto runner = std::make_shared<platform::RecordingProcessRunner>(
        [system](const platform::ProcessRequest& request) { return system->run(request); });
    platform::ProcessRunner::install(runner);

    const QJsonArray commands =
        QJsonDocument::fromJson(qgetenv(admin_runner_child::kCommandsVariable)).array();
    QJsonArray calls;
    for (const auto& command : commands) {
        // Both lists grow over all commands, so each call reports a difference: if the requests go
        // from 1 to 3 during the second command, its sudoRuns is 2.
        const auto alertsBefore = prompt->shown().size();
        const auto runsBefore = runner->requests().size();
        QFutureWatcher<bool> watcher;
        QEventLoop loop;
        // Connected before the future is set, so the finish cannot be missed. If the run ends
        // between the check below and exec(), the watcher's signal is still delivered inside the
        // loop and quits it.
        QObject::connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
        const QString text = command.toString();
        watcher.setFuture(QtConcurrent::run([text] { return DiskUtilityService::shared().runWithAdminPrivileges(text); }));
        if (!watcher.isFinished())
            loop.exec();
        calls.append(QJsonObject{
            {QStringLiteral("result"), watcher.result()},
            {QStringLiteral("alerts"), static_cast<int>(prompt->shown().size() - alertsBefore)},
            {QStringLiteral("sudoRuns"), static_cast<int>(runner->requests().size() - runsBefore)},
        });
    }
    const QByteArray report = admin_runner_child::kReportMarker + QJsonDocument(QJsonObject{{QStringLiteral("calls"), calls}}).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(report.constData(), 1, static_cast<size_t>(report.size()), stdout);
    // The caller leaves through _exit, which does not flush stdio buffers; without this the report
    // could be lost.
    std::fflush(stdout);
    return 0;
}

// Takes over the program before any test runs when the child variable is set; otherwise
// does nothing.
class AdminRunnerChildMode final : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsSet(admin_runner_child::kModeVariable))
            ::_exit(runAsApplication());
    }
};

// Registered during static initialisation, so it is in place before the tests are run. The
// framework takes ownership of the object.
[[maybe_unused]] ::testing::Environment* const kChildMode = ::testing::AddGlobalTestEnvironment(new AdminRunnerChildMode);

} // namespace
