#pragma once

#include "app/AppMenuModel.h"

#include <QMenuBar>
#include <QPointer>

class CoalescedCall;
class DiskMonitorService;

// The console window's menu bar: the application menu and the "Drive" menu, drawn from
// their view models and brought up to date in place (one rebuild per turn of the event loop)
// when the selection, the volumes or the language change.
class AppMenuBar final : public QMenuBar {
    Q_OBJECT
public:
    AppMenuBar(DiskMonitorService* monitor, QString ejectAllHotKeyText, QWidget* parent = nullptr);

    AppMenuInputs currentInputs() const;
    QMenu* applicationMenu() const { return m_appMenu; }
    QMenu* driveMenu() const { return m_driveMenu; }

Q_SIGNALS:
    void aboutRequested();
    void quitRequested();

private:
    void rebuild();
    void sync(QMenu* menu, const AppMenu& model);
    void run(AppMenuCommand command);

    QPointer<DiskMonitorService> m_monitor;
    QString m_hotKeyText;
    QMenu* m_appMenu;
    QMenu* m_driveMenu;
    CoalescedCall* m_rebuild;
};
