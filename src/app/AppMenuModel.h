#pragma once

#include "core/model/DiskVolume.h"
#include "core/text/AppLanguage.h"

#include <QKeySequence>
#include <QList>
#include <QString>

#include <optional>

// The console window's menus as plain values: the application menu and the "Drive" menu,
// with their texts in the current language, their key equivalents (Ctrl stands for the
// Command key) and which items are on.
enum class AppMenuCommand {
    about,
    // Further application-menu commands ("Check for Updates...", "Report an Issue...") are
    // entered here and in applicationMenu() by the updates work.
    quit,
    openInFinder,
    ejectSelected,
    refresh,
    ejectAll,
};

struct AppMenuItem {
    QString text; // empty for a separator
    std::optional<AppMenuCommand> command;
    QKeySequence shortcut;
    bool enabled = true;
    bool isSeparator() const { return !command; }
    bool operator==(const AppMenuItem&) const = default;
};

struct AppMenu {
    QString title;
    QList<AppMenuItem> items;
    bool operator==(const AppMenu&) const = default;
};

struct AppMenuInputs {
    std::optional<DiskVolume> selectedVolume;
    AppLanguage language = AppLanguage::english;
    QString ejectAllHotKeyText;
};

AppMenu applicationMenu(const AppMenuInputs& inputs);
AppMenu driveMenu(const AppMenuInputs& inputs);
