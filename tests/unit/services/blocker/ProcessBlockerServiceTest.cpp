/*
 * Tests finding the process that keeps a volume busy and ending it, mostly with a recording runner
 * and a fake process inspector in place of the real ones. The lookup runs the lister on a mount,
 * parses its output and asks the inspector for a better name. Ending a process first checks with
 * the inspector what it holds now, then sends signals, which the fake records. Because the service
 * is reached through a shared instance, the fakes must be installed before it is called. One test
 * uses the real runner to show that a stuck lister is bounded in time.
 */
#include "services/blocker/ProcessBlockerService.h"

#include "platform/ToolTable.h"
#include "platform/fake/FakeProcessInspector.h"
#include "platform/fake/RecordingProcessRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using platform::FakeProcessInspector;
using platform::ProcessSignal;
using platform::RecordingProcessRunner;

namespace {

// GoogleTest builds a new fixture for each test, so recorded requests and signals start out empty.
// The fakes are installed globally, and the members keep hold of them so that a test can script
// and question them.
class ProcessBlockerServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running.
        ASSERT_TRUE(volume.isValid());
        // Filled in before it is installed. The member points to the same table, which lets a test
        // exchange the lister's path afterwards.
        auto table = std::make_shared<platform::ToolTable>();
        table->lsof = QStringLiteral("/test/bin/lsof");
        tools = table;
        platform::ToolTable::install(tools);
        platform::ProcessRunner::install(runner);
        platform::ProcessInspector::install(inspector);
    }
    void TearDown() override
    {
    }

    // Makes each later run exit with status 0 and this output. The handler holds its own copy,
    // since it runs after this function has returned.
    void answerLister(QByteArray output)
    {
        runner->setHandler([output](const platform::ProcessRequest&) {
            return RecordingProcessRunner::exited(0, output);
        });
    }

    QString mount() const { return volume.path(); }
    // The mount's path as bytes, for building lister output, which is raw bytes too.
    QByteArray mountBytes() const { return volume.path().toUtf8(); }

    // A real folder, because the lookup runs nothing for a path that does not exist.
    QTemporaryDir volume;
    std::shared_ptr<platform::ToolTable> tools;
    std::shared_ptr<RecordingProcessRunner> runner = std::make_shared<RecordingProcessRunner>();
    std::shared_ptr<FakeProcessInspector> inspector = std::make_shared<FakeProcessInspector>();
};

// Describes a fake process. No value for the held paths means they cannot be read, while an empty
// list means that nothing is held; the service treats the two differently when ending a process.
FakeProcessInspector::Process process(const char* name, std::optional<QStringList> held, const char* exe = "")
{
    return {.identity = {.name = QLatin1String(name), .executablePath = QLatin1String(exe)},
            .heldPaths = std::move(held)};
}

} // namespace

TEST_F(ProcessBlockerServiceTest, MissingMountPathRunsNothing)
{
    EXPECT_FALSE(ProcessBlockerService::shared().findBlockingProcess(mount() + QStringLiteral("/gone"), 3.0));
    EXPECT_FALSE(ProcessBlockerService::shared().findBlockingProcess(QString(), 3.0));
    // The missing result alone would not show this, as a lister that finds nothing gives none
    // either.
    EXPECT_TRUE(runner->requests().isEmpty());
}

TEST_F(ProcessBlockerServiceTest, RunsTheListerBoundedAndInAUtf8Locale)
{
    answerLister("p4242\ncvim\nn" + mountBytes() + "/notes.txt\n");
    const auto blocker = ProcessBlockerService::shared().findBlockingProcess(mount(), 3.0);

    ASSERT_EQ(runner->requests().size(), 1);
    const auto request = runner->requests().first();
    EXPECT_EQ(request.program, QStringLiteral("/test/bin/lsof"));
    // The mount follows "--", so that it cannot be read as an option.
    EXPECT_EQ(request.arguments, (QStringList{QStringLiteral("-n"), QStringLiteral("-P"), QStringLiteral("-F"),
                                              QStringLiteral("pcn"), QStringLiteral("--"), mount()}));
    // The limit is passed in seconds: 3.0 becomes 3000 ms.
    EXPECT_EQ(request.timeout, std::chrono::milliseconds(3000));
    EXPECT_TRUE(request.captureOutput);
    // The runner's C locale switch must stay off, as it sets LC_ALL to C; the UTF-8 locale comes
    // through the environment instead, so that names beyond ASCII can be read back.
    EXPECT_FALSE(request.cLocale);
    EXPECT_EQ(request.environment.value(QStringLiteral("LC_ALL")), QStringLiteral("C.UTF-8"));

    ASSERT_TRUE(blocker);
    EXPECT_EQ(*blocker, (BlockingProcessInfo{.pid = 4242, .appName = QStringLiteral("vim"),
                                             .openFilePath = mount() + QStringLiteral("/notes.txt")}));
}

TEST_F(ProcessBlockerServiceTest, NamesTheProcessByItsRunningNameThenTheCommand)
{
    struct Case {
        const char* name;
        const char* listerOutput; // the mount's path follows the "n"
        std::optional<FakeProcessInspector::Process> running;
        const char* expectedName;
    };
    // The name falls back in steps: the running process's name, then the lister's command, then
    // "Process". The first row shows why the running name is preferred, since "gnome-system-mo" is
    // cut to 15 characters, the length Linux allows for a command name.
    const Case cases[] = {
        {"running name wins", "p10\ncgnome-system-mo\nn", process("gnome-system-monitor", QStringList{}),
         "gnome-system-monitor"},
        {"empty running name gives the command", "p10\nctail\nn", process("", QStringList{}), "tail"},
        {"not running gives the command", "p10\nctail\nn", std::nullopt, "tail"},
        {"no command and not running", "p10\nn", std::nullopt, "Process"},
    };
    for (const auto& c : cases) {
        // A new inspector for each row; otherwise process 10 from an earlier row would still be
        // running in the rows that need it gone.
        inspector = std::make_shared<FakeProcessInspector>();
        platform::ProcessInspector::install(inspector);
        if (c.running)
            inspector->setProcess(10, *c.running);
        // The row's output ends in "n", so the mount's path and "/f" complete the name line.
        answerLister(QByteArray(c.listerOutput) + mountBytes() + "/f\n");
        const auto blocker = ProcessBlockerService::shared().findBlockingProcess(mount(), 3.0);
        ASSERT_TRUE(blocker) << c.name;
        EXPECT_EQ(blocker->appName, QLatin1String(c.expectedName)) << c.name;
        EXPECT_FALSE(blocker->bundleIdentifier) << c.name;
    }
}

TEST_F(ProcessBlockerServiceTest, ListerThatCannotStartOrFindsNothingGivesNone)
{
    // A default result stands for a lister that did not start.
    runner->setHandler([](const platform::ProcessRequest&) { return platform::ProcessResult{}; });
    EXPECT_FALSE(ProcessBlockerService::shared().findBlockingProcess(mount(), 3.0));

    // Appending "1" directly to the mount's path makes a sibling that shares it as a prefix.
    answerLister("p10\ncbash\nn" + mountBytes() + "1/other\n"); // a sibling folder
    EXPECT_FALSE(ProcessBlockerService::shared().findBlockingProcess(mount(), 3.0));

    // Killed at its limit: what it wrote before still counts.
    runner->setHandler([this](const platform::ProcessRequest&) {
        platform::ProcessResult result;
        result.started = true;
        result.timedOut = true;
        result.standardOutput = "p11\ncfind\nn" + mountBytes() + "/deep/dir\n";
        return result;
    });
    const auto blocker = ProcessBlockerService::shared().findBlockingProcess(mount(), 3.0);
    ASSERT_TRUE(blocker);
    EXPECT_EQ(blocker->pid, 11);
}

// A lister that ignores SIGTERM and leaves a child behind that keeps its output pipe open:
// the lookup still ends soon after its time-out, with what was written.
TEST_F(ProcessBlockerServiceTest, StuckListerCannotHangTheLookup)
{
    platform::ProcessRunner::install(nullptr); // the real runner
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString script = scratch.filePath(QStringLiteral("lsof"));
    const QString pids = scratch.filePath(QStringLiteral("pids"));
    {
        // The inner scope closes the file before the script is run. That writes out the buffered
        // text, and Linux refuses to execute a file that is still open for writing.
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The loop leaves the last argument, the mount, in "last", and the script reports a file
        // below it. Both sleeps inherit the ignored SIGTERM and the output pipe, so the pipe stays
        // open even after the shell is killed. Their process numbers are saved for the clean-up,
        // and wait keeps the shell itself from ending.
        file.write("#!/bin/sh\n"
                   "trap '' TERM\n"
                   "for last; do :; done\n"
                   "printf 'p4242\\ncstuck\\nn%s/held\\n' \"$last\"\n"
                   "/usr/bin/sleep 30 & echo $! >> '" + pids.toUtf8() + "'\n"
                   "/usr/bin/sleep 30 & echo $! >> '" + pids.toUtf8() + "'\n"
                   "wait\n");
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    // Changes the table that is already installed, so the lookup runs the script in place of the
    // made-up path.
    tools->lsof = script;

    QElapsedTimer clock;
    clock.start();
    const auto blocker = ProcessBlockerService::shared().findBlockingProcess(mount(), 0.3);
    // Taken before the clean-up, so that only the lookup counts. With a limit of 0.3 s, waiting
    // for the pipe to close would take the sleeps' full 30 s.
    const auto elapsed = clock.elapsed();

    // The sleeps are ended before anything is asserted, since a fatal failure would return early
    // and leave them running.
    QFile pidFile(pids);
    // The text after the last line break is empty and converts to 0. The check for a positive
    // number matters, because kill with 0 would signal the test's own process group.
    if (pidFile.open(QIODevice::ReadOnly))
        for (const QByteArray& line : pidFile.readAll().split('\n'))
            if (const int pid = line.toInt(); pid > 0)
                ::kill(pid, SIGKILL);

    EXPECT_LT(elapsed, 4000);
    ASSERT_TRUE(blocker);
    EXPECT_EQ(blocker->pid, 4242);
    EXPECT_EQ(blocker->openFilePath, mount() + QStringLiteral("/held"));
}

TEST_F(ProcessBlockerServiceTest, TerminationSparesWhatMustNotBeEnded)
{
    const QString usb = QStringLiteral("/media/u/USB");
    struct Case {
        const char* name;
        std::optional<FakeProcessInspector::Process> running;
        // The signals in the order they must be sent; an empty list means the process is left
        // alone.
        QList<ProcessSignal> expectedSignals;
        // True does not imply that a signal was sent: it is also expected when the process has
        // ended, no longer holds the volume or is a file manager. It is false when no signal gets
        // through or the held paths cannot be read.
        bool expectedResult;
    };
    // The path on the volume comes second, so looking at the first held path alone would miss it.
    const QStringList onVolume{QStringLiteral("/usr/lib/x.so"), QStringLiteral("/media/u/USB/doc.txt")};
    // Sets which signals the fake process accepts. Refusing terminate leads on to kill; refusing
    // both leaves nothing delivered.
    auto refusing = [](FakeProcessInspector::Process p, bool term, bool kill) {
        p.acceptsTerminate = term;
        p.acceptsKill = kill;
        return p;
    };
    // Kill follows only where terminate was refused. File managers are spared although they hold a
    // file there, recognized by name or by executable: "nemo-x" is spared for /usr/bin/nemo. The
    // match is on the whole name, so "nautilus-helper" is still signalled.
    const Case cases[] = {
        {"holds a file there", process("vim", onVolume), {ProcessSignal::terminate}, true},
        {"holds its working directory there", process("sh", QStringList{QStringLiteral("/media/u/USB")}),
         {ProcessSignal::terminate}, true},
        {"terminate refused then killed", refusing(process("vim", onVolume), false, true),
         {ProcessSignal::terminate, ProcessSignal::kill}, true},
        {"nothing delivered", refusing(process("vim", onVolume), false, false),
         {ProcessSignal::terminate, ProcessSignal::kill}, false},
        {"ended since", std::nullopt, {}, true},
        {"now holds nothing there", process("vim", QStringList{QStringLiteral("/home/u/doc.txt")}), {}, true},
        {"holds only the sibling volume", process("cp", QStringList{QStringLiteral("/media/u/USB1/a")}), {}, true},
        {"holdings unreadable", process("vim", std::nullopt), {}, false},
        {"nautilus", process("nautilus", onVolume, "/usr/bin/nautilus"), {}, true},
        {"Thunar by its name", process("Thunar", onVolume, "/usr/bin/thunar"), {}, true},
        {"nemo by its executable", process("nemo-x", onVolume, "/usr/bin/nemo"), {}, true},
        {"caja", process("caja", onVolume), {}, true},
        {"dolphin", process("dolphin", onVolume), {}, true},
        {"pcmanfm", process("pcmanfm", onVolume), {}, true},
        {"a name that merely contains one", process("nautilus-helper", onVolume), {ProcessSignal::terminate}, true},
    };
    for (const auto& c : cases) {
        // A new inspector for each row, so neither the process nor the signals of the row before
        // carry over.
        inspector = std::make_shared<FakeProcessInspector>();
        platform::ProcessInspector::install(inspector);
        if (c.running)
            inspector->setProcess(321, *c.running);
        // The same blocker in each row, naming a file on the volume. The rows where the process
        // now holds nothing there show that the current holdings decide, not this earlier finding.
        const BlockingProcessInfo blocker{.pid = 321, .appName = QStringLiteral("x"),
                                          .openFilePath = QStringLiteral("/media/u/USB/doc.txt")};
        EXPECT_EQ(ProcessBlockerService::shared().terminateBlockingProcess(blocker, usb), c.expectedResult) << c.name;
        // Collects the signals without their process numbers, which are checked one by one, so the
        // order can be compared with the row.
        QList<ProcessSignal> sent;
        for (const auto& [pid, signal] : inspector->sentSignals()) {
            EXPECT_EQ(pid, 321) << c.name;
            sent.append(signal);
        }
        EXPECT_EQ(sent, c.expectedSignals) << c.name;
    }
}

TEST_F(ProcessBlockerServiceTest, NeverSignalsItselfAGroupOrAVolumeWithoutMount)
{
    // Each process here holds a file on the volume, so its holdings alone would be a reason to
    // signal it. What spares it must be its number or the missing mount.
    const QStringList everything{QStringLiteral("/"), QStringLiteral("/media/u/USB/doc.txt")};
    // To kill(), 0 means the caller's whole process group and -1 every process it may signal, so
    // neither can be treated as a single process.
    const qint32 own = static_cast<qint32>(QCoreApplication::applicationPid());
    for (qint32 pid : {own, 0, -1})
        inspector->setProcess(pid, process("x", everything));
    // An ordinary process number, so the empty mount path is the one thing that spares it.
    inspector->setProcess(77, process("vim", everything));

    for (qint32 pid : {own, 0, -1})
        EXPECT_TRUE(ProcessBlockerService::shared().terminateBlockingProcess(
            {.pid = pid, .appName = QStringLiteral("x"), .openFilePath = QStringLiteral("/media/u/USB/doc.txt")},
            QStringLiteral("/media/u/USB")))
            << pid;
    // A volume that is no longer mounted has nothing left to free.
    EXPECT_TRUE(ProcessBlockerService::shared().terminateBlockingProcess(
        {.pid = 77, .appName = QStringLiteral("vim"), .openFilePath = QStringLiteral("/media/u/USB/doc.txt")},
        QString()));
    // One check at the end covers the calls above, since they share the fixture's inspector. The
    // true results alone would not show that nothing was sent.
    EXPECT_TRUE(inspector->sentSignals().isEmpty());
}
