#include "updates/UpdatesMenuCommands.h"

#include "platform/Workspace.h"
#include "updates/FeedbackService.h"
#include "updates/UpdateService.h"

namespace updatesMenu {

void checkForUpdates()
{
    platform::Workspace::shared()->activateApplication();
    UpdateService::shared().checkForUpdates(true);
}

void reportAnIssue(DiskMonitorService* monitor)
{
    platform::Workspace::shared()->activateApplication();
    FeedbackService::shared().openFeedbackSheet(monitor);
}

} // namespace updatesMenu
