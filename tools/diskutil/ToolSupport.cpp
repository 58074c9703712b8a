#include "ToolSupport.h"

#include "platform/ProcessRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

namespace diskutil {

ToolRun runTool(const QString& program, const QStringList& arguments)
{
    const auto result = platform::ProcessRunner::shared()->run(
        {.program = program, .arguments = arguments, .captureOutput = true, .mergeStandardError = true, .cLocale = true});
    ToolRun run{.exitStatus = result.started ? result.exitStatus : -1};
    if (!result.started) {
        run.firstLine = QStringLiteral("%1 could not be started").arg(program);
        return run;
    }
    const auto lines = QString::fromUtf8(result.standardOutput).split(QLatin1Char('\n'));
    for (const auto& line : lines)
        if (!line.trimmed().isEmpty()) {
            run.firstLine = line.trimmed();
            break;
        }
    return run;
}

std::optional<platform::MountEntry> mountAt(const QString& mountPoint)
{
    return platform::MountTable::shared()->entryAt(mountPoint);
}

bool isFuseType(const QString& type)
{
    return type == QLatin1String("fuse") || type == QLatin1String("fuseblk") || type.startsWith(QLatin1String("fuse."));
}

void removeMountFolder(const QString& mountPoint)
{
    static const QRegularExpression volumesFolderChild(QStringLiteral("^(/run)?/media/[^/]+/[^/]+$"));
    const QString clean = QDir::cleanPath(mountPoint);
    if (!volumesFolderChild.match(clean).hasMatch() || mountAt(clean))
        return;
    const QFileInfo info(clean);
    if (info.isDir() && !info.isSymLink())
        QDir().rmdir(clean); // only an empty folder goes
}

bool waitUntilMounted(const QString& mountPoint)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (mountAt(mountPoint))
            return true;
        QThread::msleep(20);
    }
    return false;
}

} // namespace diskutil
