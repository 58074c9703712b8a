/*
 * Derives the module folder from the running executable, opens a shared module there and returns
 * the address of one named entry. Failures are logged and handed back as text along with a null
 * result. On success the handle stays open, as the address is valid only while the module is
 * loaded.
 */
#include "platform/linux/OnDemandModule.h"

#include "platform/PlatformLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace platform {

QString onDemandModuleFolder()
{
    // The program's own file, not argv[0] or the environment: nobody but the installer
    // decides which code is loaded into it.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (program.isEmpty())
        return {};
    // A program at /opt/app/bin/tool gives /opt/app/lib/brindleaf.
    return QDir::cleanPath(QFileInfo(program).absolutePath() + QStringLiteral("/../lib/brindleaf"));
}

void* loadOnDemandEntry(const char* moduleFile, const char* entry, QString* failure)
{
    const QString folder = onDemandModuleFolder();
    if (folder.isEmpty()) {
        *failure = QStringLiteral("the program's own folder is unknown");
        qCWarning(lcPlatform) << "cannot load" << moduleFile << ":" << *failure;
        return nullptr;
    }
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(moduleFile)));
    qCInfo(lcPlatform) << "loading module" << path;
    // RTLD_NOW makes an unresolved function fail here, with a message, and not at its first call.
    void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *failure = QStringLiteral("%1 could not be loaded: %2").arg(QFile::decodeName(path), QString::fromLocal8Bit(dlerror()));
        qCWarning(lcPlatform) << *failure;
        return nullptr;
    }
    void* symbol = dlsym(handle, entry);
    if (!symbol) {
        *failure = QStringLiteral("%1 has no entry %2").arg(QFile::decodeName(path), QString::fromLatin1(entry));
        qCWarning(lcPlatform) << *failure;
        dlclose(handle);
        return nullptr;
    }
    return symbol;
}

} // namespace platform
