#pragma once

class DiskMonitorService;
class QMainWindow;

// The console window ("main-console"): made once at launch, shown and raised on request.
QMainWindow* makeConsoleWindow(DiskMonitorService* monitor);
