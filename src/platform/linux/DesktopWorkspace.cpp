#include "platform/Workspace.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

namespace platform {

namespace {

// The freedesktop file-manager interface over the session bus; when no file manager answers
// it (none offers it, or there is no session bus), the desktop's handler for folder URLs.
// Nothing here waits for the file manager.
class DesktopWorkspace final : public Workspace {
public:
    void openFolder(const QString& path) override
    {
        const QUrl url = QUrl::fromLocalFile(path);
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            QDesktopServices::openUrl(url);
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowFolders"));
        call << QStringList{url.toString()} << QString();
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [url](QDBusPendingCallWatcher* w) {
            if (w->isError())
                QDesktopServices::openUrl(url);
            w->deleteLater();
        });
    }

    void activateApplication() override
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
                continue;
            window->raise();
            window->activateWindow();
        }
    }
};

} // namespace

template <>
std::shared_ptr<Workspace> makeSystemImplementation<Workspace>()
{
    return std::make_shared<DesktopWorkspace>();
}

} // namespace platform
