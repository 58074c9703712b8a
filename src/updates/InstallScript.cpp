#include "updates/InstallScript.h"

#include "core/shell/ShellQuote.h"

#include <QStringList>

QString installScriptText(const InstallScriptValues& v)
{
    const QString pid = QString::number(v.processId);
    const QString mnt = shellQuote(v.mountPoint);
    const QString image = shellQuote(v.imagePath);
    const QString bundle = shellQuote(v.bundlePath);
    const QString backup = shellQuote(v.backupPath());
    const QString staging = shellQuote(v.stagingPath());
    const QString blank = QStringLiteral(" ");

    // The old folder stays in place until the new one is completely copied beside it, so
    // an interrupted copy (a full disk, the script killed) leaves the installed version
    // whole; the swap itself is two renames in the same folder.
    const QStringList lines = {
        QStringLiteral("#!/bin/zsh"),
        QStringLiteral("set -euo pipefail"),
        QStringLiteral("exec > ") + shellQuote(v.logPath) + QStringLiteral(" 2>&1"),
        // Stopped from outside: put the installed folder back if the swap was cut between its
        // two renames, drop the half copy and detach the image.
        QStringLiteral("interrupted() {"),
        QStringLiteral("    if [ ! -e ") + bundle + QStringLiteral(" ] && [ -d ") + backup + QStringLiteral(" ]; then mv -T ") + backup + blank + bundle + QStringLiteral("; fi"),
        QStringLiteral("    rm -rf ") + staging + QStringLiteral(" || true"),
        QStringLiteral("    fusermount3 -u ") + mnt + QStringLiteral(" 2>/dev/null || true"),
        QStringLiteral("    exit 1"),
        QStringLiteral("}"),
        QStringLiteral("trap interrupted TERM INT HUP"),
        QStringLiteral("for _ in {1..30}; do"),
        QStringLiteral("    kill -0 ") + pid + QStringLiteral(" 2>/dev/null || break"),
        QStringLiteral("    sleep 0.2"),
        QStringLiteral("done"),
        QStringLiteral("mkdir -p ") + mnt,
        QStringLiteral("squashfuse ") + image + blank + mnt,
        QStringLiteral("NEW_APP=$(find ") + mnt + QStringLiteral(" -mindepth 1 -maxdepth 2 -name \"*.app\" -type d -print -quit)"),
        QStringLiteral("if [ -n \"$NEW_APP\" ] && [ -d \"$NEW_APP\" ]; then"),
        QStringLiteral("    rm -rf ") + staging,
        QStringLiteral("    if cp -a -T \"$NEW_APP\" ") + staging + QStringLiteral("; then"),
        QStringLiteral("        rm -rf ") + backup,
        QStringLiteral("        mv -T ") + bundle + blank + backup,
        QStringLiteral("        if mv -T ") + staging + blank + bundle + QStringLiteral("; then"),
        QStringLiteral("            rm -rf ") + backup + QStringLiteral(" || true"),
        QStringLiteral("        else"),
        QStringLiteral("            mv -T ") + backup + blank + bundle,
        QStringLiteral("        fi"),
        QStringLiteral("    else"),
        QStringLiteral("        rm -rf ") + staging + QStringLiteral(" || true"),
        QStringLiteral("    fi"),
        QStringLiteral("fi"),
        QStringLiteral("fusermount3 -u ") + mnt + QStringLiteral(" || true"),
        QStringLiteral("rmdir ") + mnt + QStringLiteral(" || true"),
        QStringLiteral("rm -f ") + image,
        QStringLiteral("setsid -f ") + shellQuote(v.executablePath()) + QStringLiteral(" </dev/null >/dev/null 2>&1"),
    };
    return lines.join(QLatin1Char('\n'));
}

QString installLaunchCommand(const QString& scriptPath)
{
    return QStringLiteral("nohup ") + shellQuote(scriptPath) + QStringLiteral(" </dev/null >/dev/null 2>&1 &");
}

QString installScriptFileName(qint64 processId)
{
    return QStringLiteral("brindleaf-updater-") + QString::number(processId) + QStringLiteral(".sh");
}
