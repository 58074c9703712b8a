/*
 * Turns a console action into a single call on the disk monitor, or into the settings flag. run()
 * first settles the two kinds that need no volume, then insists on a volume and picks the
 * monitor's operation by kind. Both targets are weak pointers, so a click that arrives after the
 * monitor is destroyed does nothing. No outcome is returned or kept here.
 */
#include "console/shell/ConsoleActionRunner.h"

#include "monitor/DiskMonitorService.h"
#include "core/settings/AppSettings.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcConsole, "brindleaf.console")

ConsoleActionRunner::ConsoleActionRunner(DiskMonitorService& monitor, AppSettings& settings, QObject* parent)
    : QObject(parent)
    , m_monitor(&monitor)
    , m_settings(&settings)
{
}

void ConsoleActionRunner::select(const QString& volumeID)
{
    if (m_monitor)
        m_monitor->setSelectedVolumeID(volumeID);
}

void ConsoleActionRunner::run(const ConsoleAction& action)
{
    if (!m_monitor)
        return;
    DiskMonitorService& monitor = *m_monitor;
    if (action.kind == ConsoleActionKind::ejectAll) {
        qCDebug(lcConsole) << "eject all";
        monitor.requestEjectAll();
        return;
    }
    // Returns even when the settings are gone, so this kind never reaches the volume check below.
    if (action.kind == ConsoleActionKind::openSettings) {
        if (m_settings)
            m_settings->setIsShowingSettings(true);
        return;
    }
    // The remaining kinds act on a volume; an action that carries none is dropped without a log
    // line.
    if (!action.volume)
        return;
    const DiskVolume& volume = *action.volume;
    qCDebug(lcConsole) << "action" << static_cast<int>(action.kind) << "on" << volume.id();
    switch (action.kind) {
    case ConsoleActionKind::openInFinder:
        monitor.openInFinder(volume);
        break;
    case ConsoleActionKind::enableReadWrite:
        monitor.toggleReadWriteMode(volume);
        break;
    case ConsoleActionKind::eject:
        monitor.confirmAndEject(volume, action.cleanGhostFirst);
        break;
    case ConsoleActionKind::mount:
        monitor.remountVolume(volume);
        break;
    case ConsoleActionKind::rename:
        monitor.beginRename(volume);
        break;
    case ConsoleActionKind::format:
        monitor.beginFormatWizard(volume);
        break;
    case ConsoleActionKind::cleanGhostFiles:
        monitor.cleanGhostFiles(volume);
        break;
    case ConsoleActionKind::repair:
        monitor.repairDirtyVolume(volume);
        break;
    case ConsoleActionKind::forceRelease:
        monitor.forceReleaseAndEject(volume);
        break;
    case ConsoleActionKind::chooseFolder:
        monitor.promptAndCleanSubfolder(volume);
        break;
    case ConsoleActionKind::toggleSpotlight:
        monitor.toggleSpotlightIndexing(volume);
        break;
    // Both kinds have returned above. They are named because the switch has no default, which lets
    // the compiler warn about a kind that has no case.
    case ConsoleActionKind::ejectAll:
    case ConsoleActionKind::openSettings:
        break;
    }
}
