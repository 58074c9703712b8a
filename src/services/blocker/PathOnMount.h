#pragma once

#include <QString>

// A path lies on a mount when it is the mount point itself or lies below it. A plain
// prefix test would also take "/media/u/USB1/a" for "/media/u/USB".
bool isPathOnMount(const QString& path, const QString& mountPoint);
