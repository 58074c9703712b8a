#pragma once

#include "core/model/DiskVolume.h"
#include "core/model/FileSystemFormat.h"

#include <QString>
#include <QStringList>

#include <optional>

// The interface state of the monitor's three sheets, one value each. The monitor publishes
// every field through its own property; these values only keep the fields of one sheet
// together.

// The rename sheet: open while there is a volume.
struct RenameSheet {
    std::optional<DiskVolume> renamingVolume;
    QString renameInputText;
};

// The two-step format wizard: open while there is a volume. Step 1 chooses the file system
// and the name, step 2 is the erase confirmation.
struct FormatWizard {
    std::optional<DiskVolume> formattingVolume;
    int formatWizardStep = 1;
    FileSystemFormat selectedFormatType = FileSystemFormat::exfat;
    QString formatNewVolumeName;
    bool showAdvancedFormatOptions = false;
    bool hasCheckedEraseConfirmation = false;
    bool isFormattingInProgress = false;
    // Why the last attempt of the open wizard failed; shown on its confirmation step.
    std::optional<QString> formatFailureMessage;
};

// The leftover-file preview of one volume.
struct GhostPreview {
    std::optional<QString> ghostPreviewVolumeID;
    QStringList ghostPreviewItems;
    bool isLoadingGhostPreview = false;
    // Each opening or closing takes the next number; a scan's result whose number is no
    // longer the latest belongs to a preview that was closed or reopened meanwhile.
    quint64 generation = 0;
};
