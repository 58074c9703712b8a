#include "services/spotlight/SpotlightControlService.h"

#include "services/ghost/NoFollowFiles.h"
#include "services/ghost/NoFollowRemoval.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

SpotlightControlService& SpotlightControlService::shared()
{
    static SpotlightControlService instance;
    return instance;
}

bool SpotlightControlService::isIndexingDisabled(const QString& mountPath) const
{
    const ghost::UniqueFd root = ghost::openFolder(mountPath);
    return root.isValid() && ::faccessat(root.get(), QFile::encodeName(markerFileName).constData(), F_OK, 0) == 0;
}

bool SpotlightControlService::setIndexingDisabled(bool disabled, const QString& mountPath) const
{
    const ghost::UniqueFd root = ghost::openFolder(mountPath);
    if (!root.isValid())
        return !disabled; // no folder, so certainly no marker in it
    const QByteArray marker = QFile::encodeName(markerFileName);
    const bool exists = ::faccessat(root.get(), marker.constData(), F_OK, 0) == 0;
    if (disabled) {
        if (exists)
            return true;
        // Created only as a new file of its own: a link left under the marker's name (one
        // that points nowhere yet) must not make us create a file wherever it points.
        const ghost::UniqueFd created(
            ::openat(root.get(), marker.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        return created.isValid();
    }
    if (!exists)
        return true;
    // A marker that is a link goes as a link; its target stays.
    return ghost::removeItemBeneath(root.get(), marker.toStdString()).has_value();
}
