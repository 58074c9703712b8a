#include "console/shell/ConsoleActionRunner.h"

#include "core/monitor/DiskMonitorService.h"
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

void ConsoleActionRunner::run(const VolumeAction& action)
{
    if (!m_monitor)
        return;
    DiskMonitorService& monitor = *m_monitor;
    if (action.kind == VolumeActionKind::ejectAll) {
        qCDebug(lcConsole) << "eject all";
        monitor.requestEjectAll();
        return;
    }
    if (action.kind == VolumeActionKind::openSettings) {
        if (m_settings)
            m_settings->setIsShowingSettings(true);
        return;
    }
    if (!action.volume)
        return;
    const DiskVolume& volume = *action.volume;
    qCDebug(lcConsole) << "action" << static_cast<int>(action.kind) << "on" << volume.id();
    switch (action.kind) {
    case VolumeActionKind::openInFinder:
        monitor.openInFinder(volume);
        break;
    case VolumeActionKind::enableReadWrite:
        monitor.toggleReadWriteMode(volume);
        break;
    case VolumeActionKind::eject:
        monitor.confirmAndEject(volume, action.cleanGhostFirst);
        break;
    case VolumeActionKind::mount:
        monitor.remountVolume(volume);
        break;
    case VolumeActionKind::rename:
        monitor.beginRename(volume);
        break;
    case VolumeActionKind::format:
        monitor.beginFormatWizard(volume);
        break;
    case VolumeActionKind::cleanGhostFiles:
        monitor.cleanGhostFiles(volume);
        break;
    case VolumeActionKind::repair:
        monitor.repairDirtyVolume(volume);
        break;
    case VolumeActionKind::forceRelease:
        monitor.forceReleaseAndEject(volume);
        break;
    case VolumeActionKind::chooseFolder:
        monitor.promptAndCleanSubfolder(volume);
        break;
    case VolumeActionKind::toggleSpotlight:
        monitor.toggleSpotlightIndexing(volume);
        break;
    case VolumeActionKind::ejectAll:
    case VolumeActionKind::openSettings:
        break;
    }
}
