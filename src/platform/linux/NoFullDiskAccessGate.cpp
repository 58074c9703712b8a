#include "platform/FullDiskAccessGate.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace platform {

namespace {

// Linux has no privacy permission over users' files: an application can open whatever
// its user can, so there is nothing to probe and no settings page to show.
class NoFullDiskAccessGate final : public FullDiskAccessGate {
public:
    std::optional<ProtectedFileLocations> protectedFileLocations() const override { return std::nullopt; }

    void openSettingsPane() override {}

    // Installed, the program lives in <application folder>/bin; run from a build tree it is
    // just the executable.
    QString applicationLocation() const override
    {
        const QDir folder(QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).canonicalFilePath());
        if (folder.dirName().endsWith(QStringLiteral(".app")))
            return folder.absolutePath();
        return QCoreApplication::applicationFilePath();
    }

    void revealApplication() override
    {
        const QString executable = QCoreApplication::applicationFilePath();
        const QUrl folder = QUrl::fromLocalFile(QFileInfo(executable).absolutePath());
        auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                   QStringLiteral("/org/freedesktop/FileManager1"),
                                                   QStringLiteral("org.freedesktop.FileManager1"),
                                                   QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(executable).toString()} << QString();
        auto bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            QDesktopServices::openUrl(folder);
            return;
        }
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [folder](QDBusPendingCallWatcher* finished) {
            if (finished->isError())
                QDesktopServices::openUrl(folder);
            finished->deleteLater();
        });
    }
};

} // namespace

template <>
std::shared_ptr<FullDiskAccessGate> makeSystemImplementation<FullDiskAccessGate>()
{
    return std::make_shared<NoFullDiskAccessGate>();
}

} // namespace platform
