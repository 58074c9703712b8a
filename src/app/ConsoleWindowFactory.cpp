#include "app/ConsoleWindowFactory.h"

#include <QMainWindow>

QMainWindow* makeConsoleWindow(DiskMonitorService*)
{
    auto* window = new QMainWindow;
    window->setWindowTitle(QStringLiteral("Brindleaf"));
    window->setObjectName(QStringLiteral("main-console"));
    window->setMinimumSize(820, 540);
    return window;
}
