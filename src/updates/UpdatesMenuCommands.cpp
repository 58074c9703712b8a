/*
 * Supplies the two menu titles and forwards each command to its shared service, after activating
 * the application so that what opens is not left behind other windows.
 */
#include "updates/UpdatesMenuCommands.h"

#include "platform/Workspace.h"
#include "updates/FeedbackService.h"
#include "updates/UpdateService.h"

namespace updatesMenu {

QString checkForUpdatesTitle(AppLanguage language)
{
    return language == AppLanguage::zhHant ? QStringLiteral("檢查更新...") : QStringLiteral("Check for Updates...");
}

QString reportAnIssueTitle(AppLanguage language)
{
    return language == AppLanguage::zhHant ? QStringLiteral("回報問題...") : QStringLiteral("Report an Issue...");
}

void checkForUpdates()
{
    platform::Workspace::shared()->activateApplication();
    UpdateService::shared().checkForUpdates(true);
}

// The monitor is handed straight on; nothing here reads or keeps it.
void reportAnIssue(DiskMonitorService* monitor)
{
    platform::Workspace::shared()->activateApplication();
    FeedbackService::shared().openFeedbackSheet(monitor);
}

} // namespace updatesMenu
