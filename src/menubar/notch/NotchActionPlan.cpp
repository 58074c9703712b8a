/*
 * Turns one card action into a plan: the texts of the progress card, whether the application comes
 * forward and the call to make. std::visit picks the Planner overload for the action's type, and
 * the overload fills in the plan from the action, the language and the cleaning setting. Nothing
 * is run here, so a plan can be compared or inspected before it is carried out.
 */
#include "menubar/notch/NotchActionPlan.h"

#include "menubar/notch/NotchTexts.h"

namespace {

// Needs an overload for each alternative of HUDAction, or std::visit does not compile.
struct Planner {
    AppLanguage language;
    bool autoCleanGhostOnEject;

    NotchActionPlan operator()(const HUDAction::OpenFinder& a) const
    {
        // The one plan without progress texts. The path is passed on as it is, so a volume that is
        // not mounted still yields a plan.
        return {.progress = std::nullopt, .activatesApplication = false,
                .call = NotchActionPlan::OpenFolder{a.volume.mountPoint}};
    }

    NotchActionPlan operator()(const HUDAction::EnableReadWrite& a) const
    {
        // The single volume becomes a list of one, so the same call type serves this action and
        // the batch.
        return {.progress = NotchActionPlan::ProgressTexts{
                    .eventLabel = notch_texts::enablingNTFSReadWrite(language),
                    .title = a.volume.name,
                    .subtitle = notch_texts::authenticateToMountReadWrite(language)},
                .activatesApplication = true,
                .call = NotchActionPlan::ToggleReadWrite{{a.volume}}};
    }

    NotchActionPlan operator()(const HUDAction::EnableAllReadWrite& a) const
    {
        // Three volumes give "3", which arg() puts into the title text; an empty list would give
        // "0" and a call with nothing to toggle.
        const auto count = QString::number(a.volumes.size());
        return {.progress = NotchActionPlan::ProgressTexts{
                    .eventLabel = notch_texts::batchEnablingNTFSReadWrite(language),
                    .title = notch_texts::volumesCount(language).arg(count),
                    .subtitle = notch_texts::authenticateToEnableAllVolumes(language)},
                .activatesApplication = true,
                .call = NotchActionPlan::ToggleReadWrite{a.volumes}};
    }

    NotchActionPlan operator()(const HUDAction::RepairDirty& a) const
    {
        return {.progress = NotchActionPlan::ProgressTexts{
                    .eventLabel = notch_texts::repairingDriveLock(language),
                    .title = a.volume.name,
                    .subtitle = notch_texts::authenticateToRepairWindowsDirtyBit(language)},
                .activatesApplication = true,
                .call = NotchActionPlan::RepairDirty{a.volume}};
    }

    NotchActionPlan operator()(const HUDAction::CleanEject& a) const
    {
        return {.progress = NotchActionPlan::ProgressTexts{
                    .eventLabel = notch_texts::safelyEjecting(language),
                    .title = a.volume.name,
                    .subtitle = autoCleanGhostOnEject
                                    ? notch_texts::cleaningHiddenFilesAndUnmountingSafely(language)
                                    : notch_texts::unmountingExternalDriveSafely(language)},
                .activatesApplication = false,
                .call = NotchActionPlan::EjectVolume{a.volume}};
    }

    NotchActionPlan operator()(const HUDAction::ConfirmEjectAll& a) const
    {
        // Here the choice comes with the action, so it is passed on as a definite true or false
        // and picks the subtitle to match. autoCleanGhostOnEject is not read.
        return {.progress = NotchActionPlan::ProgressTexts{
                    .eventLabel = ejectAllLabel(),
                    .title = allDrivesTitle(),
                    .subtitle = a.clean ? notch_texts::removingLeftoverFilesAndUnmountingSafely(language)
                                        : notch_texts::safelyUnmountingAllExternalDrives(language)},
                .activatesApplication = false,
                .call = NotchActionPlan::EjectAll{a.clean}};
    }

    NotchActionPlan operator()(const HUDAction::EjectAll&) const
    {
        // An empty flag is not the same as false: false is a decision made here, while nullopt
        // leaves it open.
        return {.progress = NotchActionPlan::ProgressTexts{
                    .eventLabel = ejectAllLabel(),
                    .title = allDrivesTitle(),
                    .subtitle = notch_texts::safelyUnmountingAllConnectedExternalDrives(language)},
                .activatesApplication = false,
                .call = NotchActionPlan::EjectAll{std::nullopt}};
    }

    // Shared by both eject-all overloads, so the texts of their progress cards differ only in the
    // subtitle.
    QString ejectAllLabel() const { return notch_texts::ejectingAllDrives(language); }
    QString allDrivesTitle() const { return notch_texts::allExternalDrives(language); }
};

} // namespace

NotchActionPlan notchActionPlan(const HUDAction& action, AppLanguage language, bool autoCleanGhostOnEject)
{
    return std::visit(Planner{language, autoCleanGhostOnEject}, action.value);
}
