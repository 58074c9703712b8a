/*
 * Finds out which processes keep a mount or a block device busy, by walking the process folders in
 * /proc. One shared walk collects each process's links and asks a test about them; the two
 * searches differ only in that test. The result can be turned into a line of text for people.
 */
#include "platform/linux/FileSystemUsers.h"

#include "platform/VolumePaths.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Empty when the process has ended since it was listed. The kernel cuts this name to 15
// characters.
QString processName(const QString& pidFolder)
{
    QFile comm(pidFolder + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(comm.readAll()).trimmed();
}

// Every process but this one that holds something for which holds(link) is true.
template <typename Holds>
QList<FileSystemUser> processesWhere(Holds holds)
{
    QList<FileSystemUser> users;
    const QDir proc(QStringLiteral("/proc"));
    const qint64 self = ::getpid();
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        // Skips entries that are not processes, such as "sys" and "self"; the latter would
        // otherwise be a second way to reach this process.
        if (!isNumber || pid <= 0 || pid == self)
            continue;
        const QString folder = proc.filePath(entry);
        QStringList links{folder + QStringLiteral("/cwd"), folder + QStringLiteral("/root"), folder + QStringLiteral("/exe")};
        const QDir fds(folder + QStringLiteral("/fd"));
        // QDir::System is needed because links whose target is no existing path, such as
        // "socket:[123]", count as broken and are left out without it.
        for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            links.append(fds.filePath(fd));
        for (const QString& link : links) {
            if (holds(link)) {
                users.append({static_cast<qint32>(pid), processName(folder)});
                // One match is enough, so a process is listed once however many files it has open.
                break;
            }
        }
    }
    return users;
}

} // namespace

QList<FileSystemUser> processesUsingMount(const QString& mountPoint)
{
    return processesWhere([&mountPoint](const QString& link) {
        const QString target = QFile::symLinkTarget(link);
        return !target.isEmpty() && isPathAtOrBelow(target, mountPoint);
    });
}

QList<FileSystemUser> processesHoldingBlockDevice(quint64 deviceNumber)
{
    return processesWhere([deviceNumber](const QString& link) {
        // Only a link that names a device node is followed: device nodes live on devtmpfs.
        if (!isDeviceNodePath(QFile::symLinkTarget(link)))
            return false;
        // stat() follows the link to the node itself. st_rdev is the number of the device the node
        // stands for; st_dev would be that of the file system the node lies on.
        struct stat info {};
        return ::stat(QFile::encodeName(link).constData(), &info) == 0 && S_ISBLK(info.st_mode)
            && info.st_rdev == deviceNumber;
    });
}

// For example, "vlc" with pid 42 and a nameless process 77 give "vlc (42), ? (77)"; an empty list
// gives an empty string.
QString describeUsers(const QList<FileSystemUser>& users)
{
    QStringList names;
    for (const auto& user : users)
        names.append(QStringLiteral("%1 (%2)").arg(user.name.isEmpty() ? QStringLiteral("?") : user.name).arg(user.pid));
    return names.join(QStringLiteral(", "));
}

} // namespace platform
