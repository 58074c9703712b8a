#pragma once

#include "ui/UiTint.h"
#include "core/text/AppLanguage.h"
#include "services/ntfs/NTFSDriverEnvironment.h"

#include <QList>
#include <QString>

// One line of the engine status: what this machine offers the NTFS engine.
struct EngineStatusRow {
    QString title;
    QString detail;
    bool isAvailable = false;
    // Read/write cannot work without this part, so its absence is an error, not a note.
    bool isError = false;
    QString symbol; // "checkmark.circle.fill", "info.circle.fill" or "xmark.circle.fill"
    UiTint tint = UiTint::green;

    bool operator==(const EngineStatusRow&) const = default;
};

// The Support tab of the settings sheet: the update check (only where the application
// updates itself), the issue report, and the engine rows.
struct SupportTabViewModel {
    bool showsUpdatesRow = false;
    QString updatesTitle;
    QString updatesSubtitle;
    QString checkNowText;
    QString reportTitle;
    QString reportText;
    QString engineSectionTitle;
    QList<EngineStatusRow> engineRows; // kernel driver, user-space layer, ntfs-3g engine

    static SupportTabViewModel make(AppLanguage language, bool isSupportedDistribution,
                                    const NTFSDriverEnvironment& environment);
};
