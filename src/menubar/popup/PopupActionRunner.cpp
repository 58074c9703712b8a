/*
 * Carries out one popup action by dispatching on its type. Volume actions go to the disk monitor,
 * the sleep guard and the settings sheet go through the shared settings, and the console and quit
 * go through hooks given at construction. The monitor is held weakly and may be gone, in which
 * case its actions are logged and dropped while the others still work.
 */
#include "menubar/popup/PopupActionRunner.h"

#include "monitor/DiskMonitorService.h"
#include "core/settings/AppSettings.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcPopupActions, "brindleaf.menubar.popup")

namespace {

// Joins one lambda per action into a single visitor. No deduction guide is needed, since C++20
// deduces the types of an aggregate.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

// The monitor's operations start at once and report by themselves; nobody waits here.
void start(QCoro::Task<> task)
{
    // Dropping the task does not cancel it: a QCoro coroutine that is still suspended runs on to
    // its end without its Task object.
    Q_UNUSED(task);
}

} // namespace

PopupActionRunner::PopupActionRunner(QPointer<DiskMonitorService> monitor, ApplicationHooks hooks)
    : m_monitor(std::move(monitor))
    , m_hooks(std::move(hooks))
{
}

void PopupActionRunner::run(const popup::Action& action) const
{
    using namespace popup;
    DiskMonitorService* monitor = m_monitor.data();
    // Evaluated inside each handler that uses the monitor, so a missing monitor does not stop
    // actions that can do without it.
    const auto needsMonitor = [&](const char* what) {
        if (!monitor)
            qCWarning(lcPopupActions) << what << "asked for after the disk monitor was gone";
        return monitor != nullptr;
    };
    // The visitor has no catch-all, so an action type added to the variant does not compile until
    // it has a handler here.
    std::visit(Overloaded{
                   [&](const SelectVolume& a) {
                       qCInfo(lcPopupActions) << "select" << a.volumeID;
                       if (needsMonitor("select"))
                           monitor->setPopupSelectedVolumeID(a.volumeID);
                   },
                   [&](const OpenInFinder& a) {
                       if (needsMonitor("open"))
                           monitor->openInFinder(a.volume);
                   },
                   [&](const Eject& a) {
                       qCInfo(lcPopupActions) << "eject" << a.volume.id() << "clean first" << a.cleanGhostFirst;
                       if (needsMonitor("eject"))
                           start(monitor->confirmAndEject(a.volume, a.cleanGhostFirst));
                   },
                   [&](const Remount& a) {
                       qCInfo(lcPopupActions) << "mount" << a.volume.id();
                       if (needsMonitor("mount"))
                           start(monitor->remountVolume(a.volume));
                   },
                   [&](const Repair& a) {
                       qCInfo(lcPopupActions) << "repair" << a.volume.id();
                       if (needsMonitor("repair"))
                           start(monitor->repairDirtyVolume(a.volume));
                   },
                   [&](const ForceRelease& a) {
                       qCInfo(lcPopupActions) << "force release" << a.volume.id();
                       if (needsMonitor("force release"))
                           start(monitor->forceReleaseAndEject(a.volume));
                   },
                   [&](const SetSleepGuard& a) { AppSettings::shared().setSleepGuardEnabled(a.enabled); },
                   [&](const OpenSettings&) {
                       // A hook may be left unset, and calling an empty std::function would throw.
                       // The settings are asked for either way.
                       if (m_hooks.openConsole)
                           m_hooks.openConsole();
                       // The timer is tied to the settings object and the lambda captures nothing,
                       // so the runner may be destroyed before the delay is over.
                       QTimer::singleShot(settingsDelayMs, &AppSettings::shared(),
                                          [] { AppSettings::shared().setIsShowingSettings(true); });
                   },
                   [&](const OpenConsole&) {
                       if (m_hooks.openConsole)
                           m_hooks.openConsole();
                   },
                   [&](const EjectAll&) {
                       qCInfo(lcPopupActions) << "eject all";
                       if (needsMonitor("eject all"))
                           start(monitor->requestEjectAll());
                   },
                   [&](const Quit&) {
                       if (m_hooks.quit)
                           m_hooks.quit();
                   },
               },
               action);
}
