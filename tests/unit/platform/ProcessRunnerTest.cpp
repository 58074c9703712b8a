/*
 * Runs real system tools through the shared process runner and checks what reaches the child and
 * what comes back. Each request names a program, its arguments and optional input, locale and time
 * limit; the result tells a failed start, an exit status and a time-out apart. The shell scripts
 * make the child's view visible by echoing it to the captured streams.
 */
#include "platform/ProcessRunner.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(ProcessRunner, ArgumentsReachTheChildUnchangedWithoutAShell)
{
    // printf repeats its format for each remaining argument, so three arguments give three pieces
    // ending in "|". A shell in between would have run $(id) and tripped over the quotes.
    platform::ProcessRequest request{.program = QStringLiteral("/usr/bin/printf"),
                                     .arguments = {QStringLiteral("%s|"), QStringLiteral("a b"),
                                                   QStringLiteral("$(id)"), QStringLiteral("'\";")},
                                     .captureOutput = true};
    const auto result = platform::ProcessRunner::shared()->run(request);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.standardOutput, QByteArray("a b|$(id)|'\";|"));
}

TEST(ProcessRunner, StandardInputExitStatusAndErrors)
{
    auto runner = platform::ProcessRunner::shared();
    auto result = runner->run({.program = QStringLiteral("/bin/sh"),
                               .arguments = {QStringLiteral("-c"), QStringLiteral("read x; echo \"got $x\"; echo err >&2; exit 3")},
                               .standardInput = QByteArray("secret\n"),
                               .captureOutput = true});
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_EQ(result.standardOutput, QByteArray("got secret\n"));
    EXPECT_EQ(result.standardError, QByteArray("err\n"));

    // A program that does not exist reports -1, a value no exited child can have, since exit
    // statuses run from 0 to 255.
    result = runner->run({.program = QStringLiteral("/no/such/tool")});
    EXPECT_FALSE(result.started);
    EXPECT_EQ(result.exitStatus, -1);

    result = runner->run({.program = QString()});
    EXPECT_EQ(result.exitStatus, -1);

    result = runner->run({.program = QStringLiteral("/bin/sh"),
                          .arguments = {QStringLiteral("-c"), QStringLiteral("echo $LC_ALL")},
                          .captureOutput = true, .cLocale = true});
    EXPECT_EQ(result.standardOutput, QByteArray("C\n"));
}

// The shell ignores SIGTERM and its sleep inherits that, so it takes SIGKILL to end them early.
// With a limit of 300 ms and a sleep of 30 s, finishing within 5 s shows that the runner did not
// wait for the child.
TEST(ProcessRunner, TimeOutEndsEvenAChildThatIgnoresSigterm)
{
    QElapsedTimer clock;
    clock.start();
    const auto result = platform::ProcessRunner::shared()->run(
        {.program = QStringLiteral("/bin/sh"),
         .arguments = {QStringLiteral("-c"), QStringLiteral("trap '' TERM; sleep 30")},
         .timeout = 300ms});
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.exitStatus, -1);
    EXPECT_LT(clock.elapsed(), 5000);
}
