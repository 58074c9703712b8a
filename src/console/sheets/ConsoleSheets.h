#pragma once

class AppSettings;
class DiskMonitorService;
class MainWindowView;
class SheetChain;

// The console's own sheets in the window's sheet chain, each bound to its member: the
// settings sheet to AppSettings::isShowingSettings, the rename sheet to the monitor's
// renamingVolume and the format wizard to its formattingVolume. The two volume sheets are
// opened again when their member moves to another volume.
void addConsoleSheets(SheetChain& chain, DiskMonitorService& monitor, AppSettings& settings);

// The Full Disk Access page in the window's page switch.
void addOnboardingPage(MainWindowView& view, AppSettings& settings);
