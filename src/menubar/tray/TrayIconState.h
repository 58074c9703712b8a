#pragma once

#include "core/model/DiskVolume.h"

#include <QList>

// The three faces of the tray icon: nothing mounted, a mounted drive that needs attention
// (flagged by Windows, locked, or NTFS the system mounted read-only), or all is well.
enum class TrayIconState { nothingMounted, attention, good };

// From the monitor's external drives and network shares; internal disks do not count.
TrayIconState trayIconState(const QList<DiskVolume>& ejectableVolumes);
