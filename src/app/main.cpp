#include "app/AppIcon.h"
#include "app/BrindleafApp.h"
#include "app/SingleInstanceGuard.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brindleaf"));
    QApplication::setApplicationDisplayName(QStringLiteral("Brindleaf"));
    QApplication::setApplicationVersion(QStringLiteral(BRINDLEAF_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("brindleaf"));
    QApplication::setWindowIcon(applicationIcon());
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

    BrindleafApp app;
    QObject::connect(&guard, &SingleInstanceGuard::reopenRequested, &app, &BrindleafApp::showConsole);
    app.start();
    return QApplication::exec();
}
