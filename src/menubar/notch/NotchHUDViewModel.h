#pragma once

#include "core/text/AppLanguage.h"
#include "menubar/notch/NotchHUDContent.h"
#include "menubar/notch/NotchPillModel.h"
#include "menubar/notch/NotchVolumeCardsViewModel.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

// The whole notch card as plain values: the header line and one body per kind of content.
// Built afresh from the controller's content and the language on every redraw.

// The header's event label (without the "· " in front).
QString notchEventLabel(const NotchHUDContent& content, AppLanguage language);

struct ProgressBodyModel {
    QString title;
    QString subtitle; // empty: the title stands alone
    bool operator==(const ProgressBodyModel&) const = default;
};

struct StatusBannerBodyModel {
    QString systemImage;
    HUDTint symbolTint;
    QString title;
    QString subtitle;
    bool operator==(const StatusBannerBodyModel&) const = default;
};

struct EjectConfirmBodyModel {
    QString systemImage;
    QString title;
    QString subtitle;
    QString summary;
    QList<HUDPill> pills; // "Eject Only", then clean and eject
    bool operator==(const EjectConfirmBodyModel&) const = default;
};

// The line under the eject question: the names of the volumes, with the counts of drives
// and shares in front when shares are among them.
QString ejectSummaryLine(const QList<DiskVolume>& volumes, AppLanguage language);

using NotchCardBody = std::variant<SingleVolumeCardModel, MultiVolumesCardModel, ProgressBodyModel,
                                   StatusBannerBodyModel, EjectConfirmBodyModel>;

struct NotchCardModel {
    QString productName;
    QString eventLine; // "· " + the event label
    NotchCardBody body;
    bool operator==(const NotchCardModel&) const = default;
};

NotchCardModel notchCardModel(const NotchHUDContent& content, AppLanguage language);

// Room left above the card for a display notch: the top safe-area inset + 4, at most 36;
// 12 where the screen has no notch (or there is no screen).
double notchTopPadding(std::optional<double> topSafeAreaInset);
