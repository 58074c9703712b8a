#include "monitor/DeepCleanScope.h"

#include "platform/MountTable.h"
#include "platform/VolumePaths.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

std::shared_ptr<ghost::UniqueFd> openDeepCleanFolder(const QString& chosenFolder, const QString& mountPoint)
{
    const QString mount = QFileInfo(mountPoint).canonicalFilePath();
    const QString folder = QFileInfo(chosenFolder).canonicalFilePath();
    if (mount.isEmpty() || folder.isEmpty() || !QFileInfo(folder).isDir() || !platform::isPathAtOrBelow(folder, mount))
        return nullptr;

    const auto table = platform::MountTable::shared();
    const auto volumeMount = table->entryContaining(mount);
    if (!volumeMount || volumeMount->mountPoint != mount)
        return nullptr;
    const auto folderMount = table->entryContaining(folder);
    if (!folderMount || folderMount->mountPoint != volumeMount->mountPoint || folderMount->id != volumeMount->id)
        return nullptr;

    // What was checked by its path is opened once, and the open folder itself must lie on the
    // volume's file system: a link swapped in at the path meanwhile leads elsewhere and fails.
    auto opened = std::make_shared<ghost::UniqueFd>(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!opened->isValid() || ::fstat(opened->get(), &info) != 0 || info.st_dev != volumeMount->deviceNumber)
        return nullptr;
    return opened;
}
