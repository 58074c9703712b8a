#pragma once

#include "core/text/AppLanguage.h"

#include <QString>

class DiskMonitorService;

// The application menu's two commands. Each brings the application forward first.
namespace updatesMenu {

// The commands' titles in the language (three full stops, not an ellipsis character).
QString checkForUpdatesTitle(AppLanguage language);
QString reportAnIssueTitle(AppLanguage language);

// "Check for Updates..." / "檢查更新..."
void checkForUpdates();
// "Report an Issue..." / "回報問題..."
void reportAnIssue(DiskMonitorService* monitor);

} // namespace updatesMenu
