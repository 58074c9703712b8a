#pragma once

#include "menubar/popup/PopupAction.h"

#include <QPointer>

#include <functional>

class DiskMonitorService;

// Carries out what a control of the popup or of the tray menu asks for: writes the one
// monitor or settings member, or starts the one monitor operation and returns at once (the
// operation reports its own outcome). Opening the console and quitting belong to the
// application, which hands them in.
class PopupActionRunner {
public:
    struct ApplicationHooks {
        std::function<void()> openConsole; // show and raise the console window
        std::function<void()> quit;
    };

    PopupActionRunner(QPointer<DiskMonitorService> monitor, ApplicationHooks hooks);

    void run(const popup::Action& action) const;

    // The settings sheet is asked for this long after the console came forward, so the
    // window is in place to carry it.
    static constexpr int settingsDelayMs = 250;

private:
    QPointer<DiskMonitorService> m_monitor;
    ApplicationHooks m_hooks;
};
