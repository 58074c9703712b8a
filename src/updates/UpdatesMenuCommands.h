#pragma once

class DiskMonitorService;

// The application menu's two commands. Each brings the application forward first.
namespace updatesMenu {

// "Check for Updates..." / "檢查更新..."
void checkForUpdates();
// "Report an Issue..." / "回報問題..."
void reportAnIssue(DiskMonitorService* monitor);

} // namespace updatesMenu
