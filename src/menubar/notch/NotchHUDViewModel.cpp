/*
 * Turns the controller's content and a language into the plain values a card is drawn from.
 * notchCardModel is the entry point: it asks notchEventLabel for the header line, then picks the
 * body by the kind of content, with the volume and eject bodies built by helpers. Nothing is
 * stored between calls, so the result depends on the arguments alone.
 */
#include "menubar/notch/NotchHUDViewModel.h"

#include "menubar/notch/NotchTexts.h"

#include "core/text/L10n.h"

#include <algorithm>

namespace {

// Picks the first label that applies: a non-empty one carried by the card, then the count for two
// or more volumes, then the auto-enabled text for a single volume listed in autoActivatedIDs. With
// several volumes an automatic activation does not show in this line.
QString volumesEventLabel(const NotchHUDContent::VolumesMounted& card, AppLanguage language)
{
    if (card.eventLabel && !card.eventLabel->isEmpty())
        return *card.eventLabel;
    if (card.volumes.size() >= 2)
        return notch_texts::externalVolumesConnected(language).arg(card.volumes.size());
    if (card.volumes.size() == 1 && card.autoActivatedIDs.contains(card.volumes.first().id()))
        return notch_texts::ntfsReadWriteAutoEnabled(language);
    return notch_texts::externalDriveConnected(language);
}

NotchCardBody volumesBody(const NotchHUDContent::VolumesMounted& card, AppLanguage language)
{
    // One volume gets its own card; any other count, zero included, goes to the list card.
    if (card.volumes.size() == 1) {
        const DiskVolume& volume = card.volumes.first();
        return singleVolumeCard(volume, card.autoActivatedIDs.contains(volume.id()), language);
    }
    return multiVolumesCard(card.volumes, card.autoActivatedIDs, language);
}

// The title is built from ghostCount, not from the number of volumes, which are named in the
// summary. Both pills carry the same action type and differ in its clean flag.
EjectConfirmBodyModel ejectConfirmBody(const NotchHUDContent::EjectConfirm& card, AppLanguage language)
{
    const L10n l10n{language};
    return {
        .systemImage = QStringLiteral("externaldrive.fill"),
        .title = l10n.ejectPromptTitle(card.ghostCount),
        .subtitle = l10n.ejectPromptSubtitle(),
        .summary = ejectSummaryLine(card.volumes, language),
        .pills = {
            {.title = l10n.ejectPromptOnlyEject(), .systemImage = QStringLiteral("eject"), .isPrimary = false,
             .tint = HUDTint::blue, .action = {HUDAction::ConfirmEjectAll{.clean = false}}},
            {.title = l10n.popoverCleanAndEject(), .systemImage = QStringLiteral("trash"), .isPrimary = true,
             .tint = HUDTint::blue, .action = {HUDAction::ConfirmEjectAll{.clean = true}}},
        },
    };
}

} // namespace

QString notchEventLabel(const NotchHUDContent& content, AppLanguage language)
{
    if (const auto* progress = content.as<NotchHUDContent::Progress>())
        return progress->eventLabel;
    if (const auto* banner = content.as<NotchHUDContent::StatusBanner>())
        return banner->eventLabel;
    if (content.is<NotchHUDContent::EjectConfirm>())
        return L10n{language}.ejectPromptEvent();
    // The other three kinds have returned by now, so the content must be VolumesMounted; std::get
    // throws if it holds something else.
    return volumesEventLabel(std::get<NotchHUDContent::VolumesMounted>(content.value), language);
}

QString ejectSummaryLine(const QList<DiskVolume>& volumes, AppLanguage language)
{
    const auto shares = std::count_if(volumes.begin(), volumes.end(),
                                      [](const DiskVolume& v) { return v.isNetworkShare; });
    const auto drives = volumes.size() - shares;

    QStringList names;
    for (const DiskVolume& volume : volumes)
        names.append(volume.name);
    const QString joined = names.join(notch_texts::nameSeparator(language));

    // An empty list also ends here and gives an empty string.
    if (shares == 0)
        return joined;
    // Three volumes with one share give drives = 2 and shares = 1, filled in that order. The names
    // are appended after arg(), so a name containing "%1" is left as it is.
    if (drives > 0) {
        return notch_texts::drivesAndSharesPrefix(language)
                   .arg(drives)
                   .arg(shares)
               + joined;
    }
    return notch_texts::sharesPrefix(language).arg(shares) + joined;
}

NotchCardModel notchCardModel(const NotchHUDContent& content, AppLanguage language)
{
    NotchCardModel model{
        .productName = QStringLiteral("Brindleaf"),
        .eventLine = QStringLiteral("· ") + notchEventLabel(content, language),
        .body = ProgressBodyModel{},
    };
    if (const auto* volumes = content.as<NotchHUDContent::VolumesMounted>()) {
        model.body = volumesBody(*volumes, language);
    } else if (const auto* progress = content.as<NotchHUDContent::Progress>()) {
        model.body = ProgressBodyModel{.title = progress->title, .subtitle = progress->subtitle};
    } else if (const auto* banner = content.as<NotchHUDContent::StatusBanner>()) {
        model.body = StatusBannerBodyModel{
            .systemImage = banner->isSuccess ? QStringLiteral("checkmark.circle.fill")
                                             : QStringLiteral("exclamationmark.triangle.fill"),
            .symbolTint = banner->isSuccess ? HUDTint::green : HUDTint::orange,
            .title = banner->title,
            .subtitle = banner->subtitle,
        };
    } else if (const auto* confirm = content.as<NotchHUDContent::EjectConfirm>()) {
        model.body = ejectConfirmBody(*confirm, language);
    }
    return model;
}

double notchTopPadding(std::optional<double> topSafeAreaInset)
{
    if (!topSafeAreaInset || *topSafeAreaInset <= 0)
        return 12;
    // An inset of 30 gives 34; from 32 upward the result stays at 36.
    return std::min(*topSafeAreaInset + 4, 36.0);
}
