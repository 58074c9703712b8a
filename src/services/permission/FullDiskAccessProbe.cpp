/*
 * Tries real opens, because a file that exists may still refuse reading; the folder listing counts
 * only when none of the files exists.
 */
#include "services/permission/FullDiskAccessProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool probeProtectedFiles(const platform::ProtectedFileLocations& locations)
{
    bool anyExisted = false;
    for (const QString& path : locations.files) {
        if (!QFileInfo::exists(path))
            continue;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            file.close();
            return true;
        }
        // Reached only after a refused open; the loop goes on, since a later file may still open.
        anyExisted = true;
    }
    if (anyExisted)
        return false;

    // A failing listing and an empty one look the same here: no.
    const QDir directory(locations.directory);
    return !directory.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}
