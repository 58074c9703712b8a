#include "monitor/DeepCleanScope.h"

#include "platform/MountTable.h"

#include <QFileInfo>

std::optional<QString> deepCleanFolderInside(const QString& chosenFolder, const QString& mountPoint)
{
    const QString mount = QFileInfo(mountPoint).canonicalFilePath();
    const QFileInfo chosen(chosenFolder);
    const QString folder = chosen.canonicalFilePath();
    if (mount.isEmpty() || folder.isEmpty() || !QFileInfo(folder).isDir())
        return std::nullopt;
    const QString mountPrefix = mount.endsWith(QLatin1Char('/')) ? mount : mount + QLatin1Char('/');
    if (folder != mount && !folder.startsWith(mountPrefix))
        return std::nullopt;

    const auto table = platform::MountTable::shared();
    const auto volumeMount = table->entryContaining(mount);
    if (!volumeMount || volumeMount->mountPoint != mount)
        return std::nullopt;
    const auto folderMount = table->entryContaining(folder);
    if (!folderMount || folderMount->mountPoint != volumeMount->mountPoint || folderMount->id != volumeMount->id)
        return std::nullopt;
    return folder;
}
