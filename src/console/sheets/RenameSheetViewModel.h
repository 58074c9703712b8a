#pragma once

#include "core/model/DiskVolume.h"
#include "core/text/AppLanguage.h"

#include <QString>

#include <optional>

// What the rename sheet shows for the volume handed to it, the text being typed and
// whether a rename of that volume is already running.
struct RenameSheetViewModel {
    QString title;
    QString volumeLine; // "{name} · /dev/{bsdName}", the name the drive had when the sheet opened
    QString placeholder;
    QString text;
    QString cancelText;
    QString saveText;
    // Save (and Return, its shortcut) only while the trimmed text is a name the drive's file
    // system accepts and no rename of this drive runs yet.
    bool saveEnabled = false;
    // The rule of the drive's file system that the trimmed name breaks, said before Save.
    std::optional<QString> ruleMessage;
    // Escape and the window's close act as Cancel.
    bool escapeCloses = true;

    static RenameSheetViewModel make(const DiskVolume& volume, const QString& inputText, bool isRenaming,
                                     AppLanguage language);
};
