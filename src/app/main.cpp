#include "app/AppIcon.h"
#include "app/BrindleafApp.h"
#include "app/SingleInstanceGuard.h"

#include <QApplication>
#include <QFontDatabase>

#include <future>
#include <thread>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brindleaf"));
    QApplication::setApplicationDisplayName(QStringLiteral("Brindleaf"));
    QApplication::setApplicationVersion(QStringLiteral(BRINDLEAF_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("brindleaf"));
    // The font database is read in full the first time any text is measured; that starts on
    // another thread now, so it overlaps the monitor's and the tray's set-up (its functions
    // may be called from any thread). Joined before the application goes.
    const std::jthread fontDatabase([] { QFontDatabase::families(); });
    // So are the window icon's pictures, and then the image-format plug-ins, which the
    // console's tool bar needs (the icon is wanted before they are loaded).
    std::promise<QList<QImage>> pictures;
    auto iconPictures = pictures.get_future();
    const std::jthread iconsAndPlugins([&pictures] {
        pictures.set_value(applicationIconPictures());
        loadImageFormatPlugins();
    });
    // Closing the console leaves the tray icon running.
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstanceGuard guard;
    switch (guard.claim()) {
    case SingleInstanceGuard::Role::handedOver:
        return 0;
    case SingleInstanceGuard::Role::noAnswer:
        std::fprintf(stderr, "brindleaf: another copy is running but does not answer (%s)\n",
                     qPrintable(guard.failure()));
        return 1;
    case SingleInstanceGuard::Role::first:
    case SingleInstanceGuard::Role::unavailable:
        break;
    }

    // The console's pages draw the icon as they are built.
    QApplication::setWindowIcon(applicationIcon(iconPictures.get()));
    BrindleafApp app;
    QObject::connect(&guard, &SingleInstanceGuard::reopenRequested, &app, &BrindleafApp::showConsole);
    app.start();
    return QApplication::exec();
}
