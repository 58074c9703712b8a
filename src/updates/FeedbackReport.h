#pragma once

#include "core/model/DiskVolume.h"
#include "core/text/AppLanguage.h"
#include "core/text/DistributionTrack.h"
#include "services/ntfs/NTFSDriverEnvironment.h"
#include "updates/FeedbackCategory.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The facts of this machine a report tells, read once per report.
struct MachineFacts {
    QString arch;      // the CPU architecture, e.g. "x86_64"
    QString osVersion; // the distribution's pretty name
    static MachineFacts ofThisMachine();
};

struct FeedbackReportInput {
    FeedbackCategory category = FeedbackCategory::crashEject;
    QString description;   // already trimmed
    QString contactEmail;  // as set; trimmed here
    AppLanguage language = AppLanguage::english;
    QString shortVersion;
    QString buildNumber;
    DistributionTrack track = DistributionTrack::direct;
    MachineFacts machine;
    std::optional<QJsonObject> diagnostics;
};

// The number of characters a person sees (grapheme clusters), so four Chinese characters
// or four emoji are four.
qsizetype visibleCharacterCount(const QString& text);

// The diagnostic summary: engine facts and, per external drive (no network shares), only
// its format, state, dirty flag and leftover count.
QJsonObject diagnosticsSummary(const NTFSDriverEnvironment& environment, const QList<DiskVolume>& externalDrives,
                               const MachineFacts& machine);

// The compact JSON body of one report.
QByteArray feedbackReportBody(const FeedbackReportInput& input);

// The report number of an accepted reply: the first 8 characters of a string "id" in upper
// case, "OK" for anything else.
QString reportNumberFromReply(const QByteArray& body);
