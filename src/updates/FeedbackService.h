#pragma once

#include "updates/FeedbackCategory.h"
#include "updates/UpdateConfiguration.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

class DiskMonitorService;

// The one issue-report form of the application and its sending. Lives on the GUI thread.
class FeedbackService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isShowingSheet READ isShowingSheet WRITE setIsShowingSheet NOTIFY isShowingSheetChanged)
    Q_PROPERTY(QString descriptionText READ descriptionText WRITE setDescriptionText NOTIFY descriptionTextChanged)
    Q_PROPERTY(QString contactEmail READ contactEmail WRITE setContactEmail NOTIFY contactEmailChanged)
    Q_PROPERTY(bool includeDiagnostics READ includeDiagnostics WRITE setIncludeDiagnostics NOTIFY includeDiagnosticsChanged)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY isSubmittingChanged)

public:
    static FeedbackService& shared();
    static void setConfigurationForTesting(std::optional<FeedbackConfiguration> configuration);
    static void resetSharedForTesting();

    bool isShowingSheet() const { return m_isShowingSheet; }
    void setIsShowingSheet(bool showing);
    FeedbackCategory category() const { return m_category; }
    void setCategory(FeedbackCategory category);
    const QString& descriptionText() const { return m_descriptionText; }
    void setDescriptionText(const QString& text);
    const QString& contactEmail() const { return m_contactEmail; }
    void setContactEmail(const QString& email);
    bool includeDiagnostics() const { return m_includeDiagnostics; }
    void setIncludeDiagnostics(bool include);
    bool isSubmitting() const { return m_isSubmitting; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    const std::optional<QString>& submittedReportID() const { return m_submittedReportID; }

    // Clears the last outcome and shows the sheet; the form keeps its values.
    void openFeedbackSheet(DiskMonitorService* monitor = nullptr);
    // Empties the description and the outcome and hides the sheet.
    void resetAndClose();
    // Validates, sends one report and publishes the outcome; true when it was accepted.
    // A call while a report is on its way is ignored (false).
    QCoro::Task<bool> submit(DiskMonitorService& monitor);
    QJsonObject buildDiagnosticsSummary(DiskMonitorService& monitor) const;

    // Tests and screenshots only: puts the form in a sending state or an outcome.
    void setOutcomeForTesting(bool isSubmitting, std::optional<QString> errorMessage, std::optional<QString> reportID)
    {
        setIsSubmitting(isSubmitting);
        setErrorMessage(std::move(errorMessage));
        setSubmittedReportID(std::move(reportID));
    }

Q_SIGNALS:
    void isShowingSheetChanged();
    void categoryChanged();
    void descriptionTextChanged();
    void contactEmailChanged();
    void includeDiagnosticsChanged();
    void isSubmittingChanged();
    void errorMessageChanged();
    void submittedReportIDChanged();

private:
    explicit FeedbackService(FeedbackConfiguration configuration);
    void setIsSubmitting(bool submitting);
    void setErrorMessage(std::optional<QString> message);
    void setSubmittedReportID(std::optional<QString> id);

    FeedbackConfiguration m_configuration;
    bool m_isShowingSheet = false;
    FeedbackCategory m_category = FeedbackCategory::crashEject;
    QString m_descriptionText;
    QString m_contactEmail;
    bool m_includeDiagnostics = true;
    bool m_isSubmitting = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_submittedReportID;
};
