/*
 * Holds the state of the issue-report form and sends it as an HTTP POST. Each setter stores its
 * value and emits a change signal, which is how a view follows along. submit() checks the
 * description, gathers the input, awaits the transport and publishes either a report number or an
 * error text, with isSubmitting raised across the wait. The shared instance is created on first
 * use and keeps the configuration it was made with.
 */
#include "updates/FeedbackService.h"

#include "monitor/DiskMonitorService.h"
#include "core/settings/AppSettings.h"
#include "platform/HttpTransport.h"
#include "services/ntfs/NTFSDriverService.h"
#include "updates/BundleInfo.h"
#include "updates/FeedbackReport.h"
#include "updates/FeedbackTexts.h"
#include "updates/UpdatesLog.h"

#include <QPointer>

namespace {

// Hands out a reference to the pointer itself, so that shared() can fill it and
// resetSharedForTesting() can clear it.
FeedbackService*& sharedInstance()
{
    static FeedbackService* instance = nullptr;
    return instance;
}

std::optional<FeedbackConfiguration>& testingConfiguration()
{
    static std::optional<FeedbackConfiguration> configuration;
    return configuration;
}

} // namespace

FeedbackService& FeedbackService::shared()
{
    FeedbackService*& instance = sharedInstance();
    // value_or() evaluates its argument first, so fromBuildSettings() runs even when a test
    // configuration is set.
    if (!instance)
        instance = new FeedbackService(testingConfiguration().value_or(FeedbackConfiguration::fromBuildSettings()));
    return *instance;
}

// Reaches only an instance made later; an existing one keeps its own copy until
// resetSharedForTesting(). Passing nullopt goes back to the build settings.
void FeedbackService::setConfigurationForTesting(std::optional<FeedbackConfiguration> configuration)
{
    testingConfiguration() = std::move(configuration);
}

void FeedbackService::resetSharedForTesting()
{
    // Deleting null does nothing, so a reset before first use is fine. References obtained from
    // shared() dangle after this.
    delete sharedInstance();
    sharedInstance() = nullptr;
}

FeedbackService::FeedbackService(FeedbackConfiguration configuration)
    : m_configuration(std::move(configuration))
{
}

// Like the other setters, this emits even when the value is unchanged, so a slot that writes back
// needs its own comparison to end the loop.
void FeedbackService::setIsShowingSheet(bool showing)
{
    m_isShowingSheet = showing;
    Q_EMIT isShowingSheetChanged();
}

void FeedbackService::setCategory(FeedbackCategory category)
{
    m_category = category;
    Q_EMIT categoryChanged();
}

void FeedbackService::setDescriptionText(const QString& text)
{
    m_descriptionText = text;
    Q_EMIT descriptionTextChanged();
}

void FeedbackService::setContactEmail(const QString& email)
{
    m_contactEmail = email;
    Q_EMIT contactEmailChanged();
}

void FeedbackService::setIncludeDiagnostics(bool include)
{
    m_includeDiagnostics = include;
    Q_EMIT includeDiagnosticsChanged();
}

void FeedbackService::setIsSubmitting(bool submitting)
{
    m_isSubmitting = submitting;
    Q_EMIT isSubmittingChanged();
}

void FeedbackService::setErrorMessage(std::optional<QString> message)
{
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

void FeedbackService::setSubmittedReportID(std::optional<QString> id)
{
    m_submittedReportID = std::move(id);
    Q_EMIT submittedReportIDChanged();
}

void FeedbackService::openFeedbackSheet(DiskMonitorService*)
{
    // The old outcome is cleared before the sheet is raised, so a listener on
    // isShowingSheetChanged does not meet the last report's error or number.
    setErrorMessage(std::nullopt);
    setSubmittedReportID(std::nullopt);
    setIsShowingSheet(true);
}

void FeedbackService::resetAndClose()
{
    // The category, the contact address and the diagnostics choice are kept for the next report. A
    // send already on its way is not cancelled.
    setDescriptionText(QString());
    setErrorMessage(std::nullopt);
    setSubmittedReportID(std::nullopt);
    setIsShowingSheet(false);
}

QJsonObject FeedbackService::buildDiagnosticsSummary(DiskMonitorService& monitor) const
{
    return diagnosticsSummary(NTFSDriverService::shared().inspectEnvironment(), monitor.externalVolumes(),
                              MachineFacts::ofThisMachine());
}

QCoro::Task<bool> FeedbackService::submit(DiskMonitorService& monitor)
{
    // There is no suspension between this test and setIsSubmitting(true), so on one thread two
    // calls cannot both get through.
    if (m_isSubmitting) {
        qCInfo(lcUpdates) << "a report is already on its way; ignoring the second send";
        co_return false;
    }
    // Taken once, so an error text keeps the language of the moment of sending even if the setting
    // changes during the wait.
    const AppLanguage language = AppSettings::shared().language();
    const QString description = m_descriptionText.trimmed();
    // Surrounding blanks do not count: "  abc " has 3 characters and is refused, "abcd" passes.
    // The description in the form is left as typed.
    if (visibleCharacterCount(description) < 4) {
        setErrorMessage(feedbackTexts::descriptionTooShort(language));
        co_return false;
    }
    setIsSubmitting(true);
    setErrorMessage(std::nullopt);

    const BundleInfo bundle = BundleInfo::ofRunningApplication();
    FeedbackReportInput input;
    input.category = m_category;
    input.description = description;
    input.contactEmail = m_contactEmail;
    input.language = language;
    input.shortVersion = bundle.shortVersion.value_or(QStringLiteral("1.0"));
    input.buildNumber = bundle.buildNumber.value_or(QStringLiteral("1"));
    input.track = AppSettings::shared().distributionTrack();
    input.machine = MachineFacts::ofThisMachine();
    // The driver environment is inspected only when the user left diagnostics on.
    if (m_includeDiagnostics)
        input.diagnostics = buildDiagnosticsSummary(monitor);

    platform::HttpRequest request{.url = m_configuration.endpointURL,
                                  .method = "POST",
                                  .body = feedbackReportBody(input),
                                  .headers = {{"Content-Type", "application/json"},
                                              {"apikey", m_configuration.publishableKey}},
                                  .timeout = m_configuration.requestTimeout,
                                  .trustedCertificatesPem = m_configuration.trustedCertificatesPem};

    qCInfo(lcUpdates) << "sending an issue report to" << m_configuration.endpointURL.host();
    // The service can be deleted during the wait, as resetSharedForTesting() does. The pointer
    // then turns null, and no member may be touched after the co_await before it is tested.
    QPointer<FeedbackService> self(this);
    auto send = platform::HttpTransport::shared()->fetchCapped(request, m_configuration.replySizeLimit, {});
    const platform::HttpOutcome outcome = co_await std::move(send);
    if (!self)
        co_return false;

    bool accepted = false;
    if (outcome.failure == platform::HttpOutcome::Failure::transport) {
        qCWarning(lcUpdates) << "issue report not delivered:" << outcome.errorText;
        setErrorMessage(feedbackTexts::serverUnreachable(language));
    } else if (outcome.isSuccessStatus()) {
        // An oversized reply still means the report arrived; it just has no number to read.
        setSubmittedReportID(outcome.succeeded() ? reportNumberFromReply(outcome.body) : QStringLiteral("OK"));
        // Only an accepted report empties the text; after a failure it stays, so the user can send
        // again without retyping.
        setDescriptionText(QString());
        accepted = true;
        qCInfo(lcUpdates) << "issue report accepted";
    } else if (outcome.isHttp && outcome.statusCode == 429) {
        // 429 is HTTP's "Too Many Requests", which gets a message of its own.
        qCWarning(lcUpdates) << "issue report refused: too many reports";
        setErrorMessage(feedbackTexts::tooManyReports(language));
    } else {
        qCWarning(lcUpdates) << "issue report refused with status" << outcome.statusCode;
        setErrorMessage(feedbackTexts::submissionFailed(language));
    }
    // All outcome branches meet here. A new early return after setIsSubmitting(true) would have to
    // lower the flag too, or later sends would be ignored.
    setIsSubmitting(false);
    co_return accepted;
}
