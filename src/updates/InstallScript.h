#pragma once

#include <QString>

// What goes into the install script that swaps the application folder after the
// application has ended.
struct InstallScriptValues {
    qint64 processId = 0;
    QString mountPoint;   // <private folder>/brindleaf-update-mnt-<seconds since 1970>
    QString imagePath;    // <private folder>/Brindleaf-<version>.sqfs
    QString bundlePath;   // the running application folder (…/Brindleaf.app)
    QString logPath;      // <private folder>/brindleaf-updater.log

    QString backupPath() const { return bundlePath + QStringLiteral(".old"); }
    QString stagingPath() const { return bundlePath + QStringLiteral(".new"); }
    QString executablePath() const { return bundlePath + QStringLiteral("/bin/brindleaf"); }
};

// The zsh script: wait for the process to end, attach the image, copy the new folder
// beside the old one, swap the two by renaming, detach, delete the image, relaunch.
// Every inserted value is shell-quoted.
QString installScriptText(const InstallScriptValues& values);

// The command that starts the script in the background, detached from the application.
QString installLaunchCommand(const QString& scriptPath);

// "brindleaf-updater-<pid>.sh"
QString installScriptFileName(qint64 processId);
