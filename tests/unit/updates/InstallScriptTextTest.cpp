/*
 * Checks the text of the shell script that installs an update and the command that launches it.
 * The tests share one set of values whose bundle path is full of shell syntax. One test compares
 * fragments of the generated text. Another hands that text to a real zsh, which shows whether the
 * quoting holds up in practice.
 */
#include "updates/InstallScript.h"

#include "support/QStringPrinting.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// The bundle path mixes spaces, both kinds of quote, a dollar sign, a semicolon and backticks.
// Left unquoted, they would split the path, expand it or start another command.
InstallScriptValues hostileValues()
{
    InstallScriptValues values;
    values.processId = 777;
    values.mountPoint = QStringLiteral("/home/u/.cache/brindleaf/updates/brindleaf-update-mnt-1700000000");
    values.imagePath = QStringLiteral("/home/u/.cache/brindleaf/updates/Brindleaf-2.0.sqfs");
    values.bundlePath = QStringLiteral("/home/u/Apps/it's \"a\" $HOME; `x` Brindleaf.app");
    values.logPath = QStringLiteral("/home/u/.cache/brindleaf/updates/brindleaf-updater.log");
    return values;
}

} // namespace

TEST(InstallScriptTextTest, ShapeOfTheScript)
{
    const QString text = installScriptText(hostileValues());
    const QStringList lines = text.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.first(), QStringLiteral("#!/bin/zsh"));
    EXPECT_EQ(lines.value(1), QStringLiteral("set -euo pipefail"));
    // The text must not end in a newline, or the last element of the split would be empty instead
    // of the relaunch line checked below.
    EXPECT_FALSE(text.endsWith(QLatin1Char('\n')));
    EXPECT_TRUE(text.contains(QStringLiteral("    kill -0 777 2>/dev/null || break")));
    // The new folder is found without a pipeline that pipefail would end the script on.
    EXPECT_TRUE(text.contains(QStringLiteral("-type d -print -quit)")));
    EXPECT_FALSE(text.contains(QStringLiteral("| head")));
    // A failed removal of the old copy never stops the script before the relaunch.
    EXPECT_TRUE(text.contains(QStringLiteral("            rm -rf '/home/u/Apps/it'\\''s \"a\" $HOME; `x` Brindleaf.app.old' || true")));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("setsid -f '/home/u/Apps/it'\\''s")));
}

// zsh itself reads every hostile path back as one word, unchanged.
TEST(InstallScriptTextTest, ZshReadsEveryValueAsOneWord)
{
    const QString zsh = QStringLiteral("/usr/bin/zsh");
    if (!QFile::exists(zsh))
        GTEST_SKIP() << "zsh is not installed";
    const InstallScriptValues values = hostileValues();
    QProcess check;
    // With -n zsh only parses the script and runs none of it, so the test installs nothing and a
    // syntax error shows up as a non-zero exit code.
    check.start(zsh, {QStringLiteral("-n"), QStringLiteral("-c"), installScriptText(values)});
    ASSERT_TRUE(check.waitForFinished(10000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();

    // The relaunch line's quoted path, printed by zsh, is the path itself.
    const QString text = installScriptText(values);
    // The 10 is the length of "setsid -f ", so the slice starts at the opening quote and ends
    // before the redirection.
    const qsizetype at = text.indexOf(QStringLiteral("setsid -f ")) + 10;
    const QString quoted = text.mid(at, text.indexOf(QStringLiteral(" </dev/null"), at) - at);
    QProcess echo;
    // printf repeats its %s for each extra argument and puts nothing between them, so a path that
    // fell apart into several words would come back without its spaces.
    echo.start(zsh, {QStringLiteral("-c"), QStringLiteral("printf %s ") + quoted});
    ASSERT_TRUE(echo.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(echo.readAllStandardOutput()), values.executablePath());
}

TEST(InstallScriptTextTest, LaunchCommandDetachesTheQuotedScript)
{
    EXPECT_EQ(installLaunchCommand(QStringLiteral("/a b/it's.sh")),
              QStringLiteral("nohup '/a b/it'\\''s.sh' </dev/null >/dev/null 2>&1 &"));
    EXPECT_EQ(installScriptFileName(31337), QStringLiteral("brindleaf-updater-31337.sh"));
}
