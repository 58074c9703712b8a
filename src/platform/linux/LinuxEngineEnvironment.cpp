/*
 * Answers questions about the host, such as where the resources lie, what the kernel offers and
 * who the user is. Nothing is cached, so a driver or device that appears later is seen by the next
 * call.
 */
#include "platform/EngineEnvironment.h"

#include "platform/linux/InvokingUser.h"
#include "platform/linux/KernelFileSystems.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace platform {

namespace {

class LinuxEngineEnvironment final : public EngineEnvironment {
public:
    std::optional<QString> resourceFolder() const override
    {
        // applicationDirPath needs an application object to work from.
        if (!QCoreApplication::instance())
            return std::nullopt;
        // A program in /usr/bin gets /usr/share/brindleaf.
        const QString folder =
            QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/brindleaf"));
        if (!QFileInfo(folder).isDir())
            return std::nullopt;
        return folder;
    }

    bool isExecutableFile(const QString& path) const override
    {
        const QFileInfo info(path);
        // Folders usually carry the execute bit too, hence the isFile test.
        return info.isFile() && info.isExecutable();
    }

    bool hasFuseDevice() const override { return QFileInfo::exists(QStringLiteral("/dev/fuse")); }
    bool hasKernelNTFSDriver() const override { return kernelSupportsFileSystem(QStringLiteral("ntfs3")); }
    QString volumesFolder() const override { return volumesFolderFor(invokingUser()); }
    // Under sudo this is 0, while volumesFolder still follows the user who called sudo.
    unsigned realUserId() const override { return getuid(); }
    unsigned realGroupId() const override { return getgid(); }
};

} // namespace

template <>
std::shared_ptr<EngineEnvironment> makeSystemImplementation<EngineEnvironment>()
{
    return std::make_shared<LinuxEngineEnvironment>();
}

} // namespace platform
