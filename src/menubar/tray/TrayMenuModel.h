#pragma once

#include "core/model/DiskVolume.h"
#include "core/text/AppLanguage.h"
#include "menubar/common/MenuSync.h"

#include <QList>
#include <QString>

#include <optional>

// The tray icon's own menu. Some tray hosts never deliver a click (and a StatusNotifierItem
// host gives no position for a popup), so this menu offers what the popup offers: each
// mounted volume's eject, eject all, the console, the settings and quit.
using TrayMenuItem = popup::MenuItem;

struct TrayMenuInputs {
    QList<DiskVolume> ejectableVolumes;
    AppLanguage language = AppLanguage::english;
    bool autoCleanGhostOnEject = true;
    QString ejectAllHotKeyText;
};

QList<TrayMenuItem> trayMenuItems(const TrayMenuInputs& inputs);
