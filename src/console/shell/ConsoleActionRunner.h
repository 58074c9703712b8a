#pragma once

#include "console/model/ConsoleAction.h"

#include <QObject>
#include <QPointer>

class AppSettings;
class DiskMonitorService;

// Carries out what a click in the console asks: one operation of the disk monitor (or the
// settings flag of the settings sheet). Asynchronous operations start on the GUI thread and
// are not kept: they report through the monitor's published state.
class ConsoleActionRunner final : public QObject {
    Q_OBJECT
public:
    ConsoleActionRunner(DiskMonitorService& monitor, AppSettings& settings, QObject* parent = nullptr);

    void run(const ConsoleAction& action);
    void select(const QString& volumeID);

private:
    QPointer<DiskMonitorService> m_monitor;
    QPointer<AppSettings> m_settings;
};
