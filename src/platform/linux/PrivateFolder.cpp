/*
 * Makes sure a folder exists, belongs to the effective user and has no permission bits for group
 * or others.
 */
#include "platform/PrivateFolder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool ensurePrivateFolder(const QString& path, QString* error)
{
    const QByteArray native = QFile::encodeName(path);
    const auto fail = [&](const QString& why) {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return false;
    };
    // An existing entry is no failure yet; the checks below decide whether it will do.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat status {};
    // lstat does not follow links, so a symbolic link to a folder is refused.
    if (::lstat(native.constData(), &status) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(status.st_mode))
        return fail(QStringLiteral("not a folder"));
    if (status.st_uid != ::geteuid())
        return fail(QStringLiteral("owned by another user"));
    // 0755 & 077 is 055, so the mode becomes 0700; 0700 gives 0 and is left alone.
    if ((status.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}

} // namespace platform
