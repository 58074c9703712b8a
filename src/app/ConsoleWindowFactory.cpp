#include "app/ConsoleWindowFactory.h"

#include "console/shell/MainWindow.h"
#include "core/settings/AppSettings.h"

QMainWindow* makeConsoleWindow(DiskMonitorService* monitor)
{
    auto* window = new MainWindow(*monitor, AppSettings::shared());
    window->setObjectName(QStringLiteral("main-console"));
    return window;
}
