#include "app/AppIcon.h"
#include "app/BrindleafApp.h"
#include "app/SingleInstanceGuard.h"
#include "platform/DescriptorTable.h"
#include "platform/DesktopBuses.h"
#include "platform/FontConfiguration.h"
#include "ui/UiStyle.h"

#include <QApplication>
#include <QFontDatabase>
#include <QScopeGuard>

#include <future>
#include <thread>

#include <cstdio>

int main(int argc, char** argv)
{
    // Before the first thread starts.
    platform::growDescriptorTable();
    // Text needs the font system's configuration and then Qt's font database, which is read in
    // full the first time any text is measured. The configuration is read on another thread
    // right away, while the application object connects to the display; the database follows
    // there as soon as that object exists, overlapping the monitor's and the tray's set-up (its
    // functions may be called from any thread), and then the fonts' fallback families.
    std::promise<void> applicationMade;
    std::jthread fontDatabase([made = applicationMade.get_future()] {
        platform::loadFontConfiguration();
        made.wait();
        QFontDatabase::families();
        UiStyle::prepareFontFallbacks();
    });
    QApplication application(argc, argv);
    applicationMade.set_value();
    // Done before the application object goes.
    const auto joinFontDatabase = qScopeGuard([&fontDatabase] { fontDatabase.join(); });
    QApplication::setApplicationName(QStringLiteral("brindleaf"));
    QApplication::setApplicationDisplayName(QStringLiteral("Brindleaf"));
    QApplication::setApplicationVersion(QStringLiteral(BRINDLEAF_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("brindleaf"));
    // The window icon's pictures are read on another thread too, and then the image-format
    // plug-ins, which the console's tool bar needs (the icon is wanted before they are loaded).
    std::promise<QList<QImage>> pictures;
    auto iconPictures = pictures.get_future();
    const std::jthread iconsAndPlugins([&pictures] {
        pictures.set_value(applicationIconPictures());
        loadImageFormatPlugins();
    });
    // The message buses' handshakes overlap the rest of the start too.
    const std::jthread buses(platform::connectDesktopBuses);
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
