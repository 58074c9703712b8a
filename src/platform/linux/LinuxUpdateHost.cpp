#include "platform/UpdateHost.h"

#include "platform/VolumePaths.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// The folder exists as a real directory (not a link) owned by this user; its mode is then
// narrowed to 0700 in case something widened it.
bool isPrivateDirectory(const QByteArray& path)
{
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    if ((info.st_mode & 07777) != 0700 && ::chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}

bool makePrivateDirectory(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return isPrivateDirectory(native);
}

class LinuxUpdateHost final : public UpdateHost {
public:
    QString privateTemporaryFolder() override
    {
        // Below the user's cache folder rather than /tmp: other users can neither see the
        // downloads nor plant anything at the names the install script uses.
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (cache.isEmpty() || !QDir().mkpath(cache))
            return {};
        const QString app = cache + QStringLiteral("/brindleaf");
        const QString folder = app + QStringLiteral("/updates");
        if (!makePrivateDirectory(app) || !makePrivateDirectory(folder))
            return {};
        return folder;
    }

    QString runningApplicationFolder() const override
    {
        const QFileInfo executable(QCoreApplication::applicationFilePath());
        const QDir binFolder = executable.absoluteDir();
        if (binFolder.dirName() != QStringLiteral("bin"))
            return {};
        const QString folder = QFileInfo(binFolder.absolutePath()).absolutePath();
        if (!folder.endsWith(QStringLiteral(".app")) || !QFileInfo(folder).isDir())
            return {};
        return folder;
    }

    bool isInVolumesFolder(const QString& path) const override
    {
        const QString clean = QDir::cleanPath(path) + QLatin1Char('/');
        return platform::isInVolumesFolder(clean) || clean.startsWith(QStringLiteral("/mnt/"));
    }

    bool isWritableFolder(const QString& path) const override
    {
        const QByteArray native = QFile::encodeName(path);
        return ::access(native.constData(), W_OK | X_OK) == 0;
    }

    void openUrl(const QUrl& url) override { QDesktopServices::openUrl(url); }

    qint64 processId() const override { return QCoreApplication::applicationPid(); }

    void exitProcess(int status) override
    {
        // Leaves the main event loop, so the application shuts down as it normally does and
        // the process ends with this status.
        QCoreApplication::exit(status);
    }
};

} // namespace

template <>
std::shared_ptr<UpdateHost> makeSystemImplementation<UpdateHost>()
{
    return std::make_shared<LinuxUpdateHost>();
}

} // namespace platform
