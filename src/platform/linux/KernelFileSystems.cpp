/*
 * Looks for a file-system type in several places and stops at the first hit: the types already
 * registered, the loaded modules, then the two module indexes of the running release. The later
 * steps match a module's name, so they find a type whose module bears the same name.
 */
#include "platform/linux/KernelFileSystems.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/utsname.h>

namespace platform {

namespace {

bool listedInProcFilesystems(const QString& type)
{
    QFile file(QStringLiteral("/proc/filesystems"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Lines are "nodev\ttype" or "\ttype".
    const auto lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The field after the last tab is the type, with or without "nodev" before it.
    for (const auto& line : lines)
        if (line.section(QLatin1Char('\t'), -1).trimmed() == type)
            return true;
    return false;
}

bool listedInModuleIndex(const QString& path, const QString& type)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Index lines start with the module's path: "kernel/fs/ntfs3/ntfs3.ko.xz: ...".
    const QRegularExpression module(QStringLiteral("(^|/)%1\\.ko(\\.[a-z0-9]+)?(:|$)")
                                        .arg(QRegularExpression::escape(type)),
                                    QRegularExpression::MultilineOption);
    // The whole file name must match: "ntfs" finds "ntfs/ntfs.ko:" but not "ntfs3.ko:". The
    // end-of-line choice serves index lines that hold nothing but a path.
    return module.match(QString::fromUtf8(file.readAll())).hasMatch();
}

} // namespace

bool kernelSupportsFileSystem(const QString& type)
{
    // An empty type would find the folder /sys/module/ itself and be reported as supported.
    if (type.isEmpty() || type.contains(QLatin1Char('/')))
        return false;
    if (listedInProcFilesystems(type))
        return true;
    if (QFileInfo::exists(QStringLiteral("/sys/module/") + type))
        return true;
    struct utsname name {};
    if (uname(&name) != 0)
        return false;
    const QString modules = QStringLiteral("/lib/modules/") + QString::fromUtf8(name.release);
    return listedInModuleIndex(modules + QStringLiteral("/modules.dep"), type)
        || listedInModuleIndex(modules + QStringLiteral("/modules.builtin"), type);
}

} // namespace platform
