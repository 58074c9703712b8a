/*
 * Makes the console window and ties the update and feedback sheets to it. Each sheet's entry joins
 * a shared service's showing flag, a way to clear that flag, a dialog factory and the signal sent
 * when the flag changes, so the service holds the state and the window only follows it. The
 * Support tab's callbacks are installed in the same pass.
 */
#include "app/ConsoleWindowFactory.h"

#include "console/shell/MainWindow.h"
#include "console/shell/SheetChain.h"
#include "console/sheets/SupportServices.h"
#include "core/settings/AppSettings.h"
#include "updates/FeedbackService.h"
#include "updates/FeedbackSheetDialog.h"
#include "updates/UpdateService.h"
#include "updates/UpdateSheetDialog.h"

namespace {

// The updater is made here, with the window, so its one automatic check starts at launch.
void addUpdateSheets(MainWindow& window, DiskMonitorService& monitor)
{
    // The lambdas below capture these references, which stay bound to the services themselves
    // after this function returns. The services, the settings and the monitor must therefore
    // outlive the window's sheet entries.
    UpdateService& updater = UpdateService::shared();
    FeedbackService& feedback = FeedbackService::shared();
    AppSettings& settings = AppSettings::shared();
    window.sheets().add({.name = QStringLiteral("update"),
                         .isShowing = [&updater] { return updater.isShowingUpdateSheet(); },
                         .reset = [&updater] { updater.setIsShowingUpdateSheet(false); },
                         .factory = [&updater, &settings](QWidget* parent) -> QDialog* {
                             return new UpdateSheetDialog(updater, settings, parent);
                         }},
                        &updater, &UpdateService::isShowingUpdateSheetChanged);
    // Unlike the update dialog, this one also takes the monitor, so its factory captures that too.
    window.sheets().add({.name = QStringLiteral("feedback"),
                         .isShowing = [&feedback] { return feedback.isShowingSheet(); },
                         .reset = [&feedback] { feedback.setIsShowingSheet(false); },
                         .factory = [&feedback, &settings, &monitor](QWidget* parent) -> QDialog* {
                             return new FeedbackSheetDialog(feedback, settings, monitor, parent);
                         }},
                        &feedback, &FeedbackService::isShowingSheetChanged);

    // The settings sheet's Support tab reaches the same two services; it outlives this
    // window, so it looks them up at every call.
    SupportServices::install({
        .currentVersion = [] { return UpdateService::shared().currentVersion(); },
        .isSupportedDistribution = [] { return UpdateService::shared().isSupportedDistribution(); },
        .checkForUpdates = [] { UpdateService::shared().checkForUpdates(true); },
        .openFeedbackSheet = [](DiskMonitorService& target) { FeedbackService::shared().openFeedbackSheet(&target); },
    });
}

} // namespace

QMainWindow* makeConsoleWindow(DiskMonitorService* monitor)
{
    // The monitor must not be null, as it is dereferenced here. The window is made without a
    // parent, so the caller owns it; BrindleafApp deletes it in its destructor.
    auto* window = new MainWindow(*monitor, AppSettings::shared());
    window->setObjectName(QStringLiteral("main-console"));
    // Done before the window is handed out, so both sheets are registered by the time it is first
    // shown.
    addUpdateSheets(*window, *monitor);
    return window;
}
