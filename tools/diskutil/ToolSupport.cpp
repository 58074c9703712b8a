/*
 * Runs external programs, turns their output into trimmed lines, and answers questions about mount
 * points. runTool fills a ToolRun, and its reason() picks the line that explains a failure, which
 * isBusyAnswer can then test to decide whether a retry makes sense. The lookups of current mounts
 * go through mountAt, which waitUntilMounted polls until the mount shows up.
 */
#include "ToolSupport.h"
#include "UnmountSteps.h"

#include "platform/ProcessRunner.h"
#include "platform/VolumePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <sys/stat.h>

namespace diskutil {

QString ToolRun::reason() const
{
    // Searched from the end: "warning: a", "cannot open", "warning: b" gives "cannot open". When
    // all lines are warnings the first is returned, and with no output an empty string.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        if (!it->contains(QLatin1String("warning"), Qt::CaseInsensitive))
            return *it;
    return firstLine();
}

ToolRun runTool(const QString& program, const QStringList& arguments)
{
    const QMap<QString, QString> utf8{{QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")},
                                      {QStringLiteral("LANG"), QStringLiteral("C.UTF-8")}};
    const auto result = platform::ProcessRunner::shared()->run({.program = program,
                                                                .arguments = arguments,
                                                                .captureOutput = true,
                                                                .mergeStandardError = true,
                                                                .cLocale = true,
                                                                .environment = utf8});
    // A program that never started gets -1, so succeeded() is false whatever status the runner
    // reports.
    ToolRun run{.exitStatus = result.started ? result.exitStatus : -1};
    if (!result.started) {
        run.lines = {QStringLiteral("%1 could not be started").arg(program)};
        return run;
    }
    for (const auto& line : QString::fromUtf8(result.standardOutput).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            run.lines.append(line.trimmed());
    return run;
}

std::optional<platform::MountEntry> mountAt(const QString& mountPoint)
{
    return platform::MountTable::shared()->entryAt(mountPoint);
}

bool isBusyAnswer(const QString& toolLine)
{
    // The match relies on the English messages runTool asks for; a translated one would end the
    // retries early.
    return toolLine.contains(QLatin1String("busy"), Qt::CaseInsensitive);
}

bool isFuseType(const QString& type)
{
    return type == QLatin1String("fuse") || type == QLatin1String("fuseblk") || type.startsWith(QLatin1String("fuse."));
}

void removeMountFolder(const QString& mountPoint)
{
    platform::removeEmptyMountFolder(mountPoint);
}

bool isMountAlive(const QString& mountPoint)
{
    struct stat info {};
    return ::stat(QFile::encodeName(mountPoint).constData(), &info) == 0;
}

bool waitUntilMounted(const QString& mountPoint)
{
    // Up to 100 looks, 20 ms apart, wait about two seconds; a mount already listed returns without
    // sleeping.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (mountAt(mountPoint))
            return true;
        QThread::msleep(20);
    }
    return false;
}

} // namespace diskutil
