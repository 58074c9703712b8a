/*
 * Holds the one process-wide set of support services, which starts as harmless defaults and is
 * overwritten in place by install().
 */
#include "console/sheets/SupportServices.h"

namespace {

SupportServices defaults()
{
    return {.currentVersion = [] { return QStringLiteral(BRINDLEAF_VERSION); },
            .isSupportedDistribution = [] { return false; },
            .checkForUpdates = [] {},
            .openFeedbackSheet = [](DiskMonitorService&) {}};
}

SupportServices& slot()
{
    // Created on first use, so callers need no particular start-up order.
    static SupportServices services = defaults();
    return services;
}

} // namespace

const SupportServices& SupportServices::current()
{
    return slot();
}

void SupportServices::install(SupportServices services)
{
    // An empty member returns to its default even if an earlier install() had filled it.
    // References from current() stay valid and see the new functions.
    const SupportServices fallback = defaults();
    SupportServices& s = slot();
    s.currentVersion = services.currentVersion ? std::move(services.currentVersion) : fallback.currentVersion;
    s.isSupportedDistribution =
        services.isSupportedDistribution ? std::move(services.isSupportedDistribution) : fallback.isSupportedDistribution;
    s.checkForUpdates = services.checkForUpdates ? std::move(services.checkForUpdates) : fallback.checkForUpdates;
    s.openFeedbackSheet = services.openFeedbackSheet ? std::move(services.openFeedbackSheet) : fallback.openFeedbackSheet;
}
