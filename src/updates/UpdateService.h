#pragma once

#include "updates/AppReleaseInfo.h"
#include "updates/UpdateConfiguration.h"
#include "updates/UpdateStatus.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

// The self-updater of the direct edition: reads the release feed, publishes what it found,
// downloads a newer image, checks its signature and hands over to the install script.
// Lives on the GUI thread; nothing here blocks it.
class UpdateService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isShowingUpdateSheet READ isShowingUpdateSheet WRITE setIsShowingUpdateSheet NOTIFY isShowingUpdateSheetChanged)
    Q_PROPERTY(bool autoCheckEnabled READ autoCheckEnabled WRITE setAutoCheckEnabled NOTIFY autoCheckEnabledChanged)
    Q_PROPERTY(QString currentVersion READ currentVersion CONSTANT)
    Q_PROPERTY(bool isSupportedDistribution READ isSupportedDistribution)

public:
    static UpdateService& shared();
    // Tests: the configuration the next created instance uses, and dropping the instance.
    static void setConfigurationForTesting(std::optional<UpdaterConfiguration> configuration);
    static void resetSharedForTesting();

    const UpdateStatus& status() const { return m_status; }
    bool isShowingUpdateSheet() const { return m_isShowingUpdateSheet; }
    void setIsShowingUpdateSheet(bool showing);
    bool autoCheckEnabled() const { return m_autoCheckEnabled; }
    void setAutoCheckEnabled(bool enabled);

    // The running application's version, "1.0.0" when it has none.
    QString currentVersion() const;
    // True on the direct-download track, read anew each time.
    bool isSupportedDistribution() const;

    // One check of the feed; every outcome is published, nothing is thrown.
    QCoro::Task<void> checkForUpdates(bool userInitiated);
    // The automatic check: direct track, switch on, last accepted reply a day old.
    QCoro::Task<void> checkForUpdatesIfNeeded();
    // Downloads the release's image, checks it and replaces the application in place (the
    // process then ends), or hands the image or the release page to the desktop. A second
    // call while one runs is ignored.
    QCoro::Task<void> downloadAndInstall(AppReleaseInfo release);

    static bool isVersionNewer(const QString& candidate, const QString& current);

    const UpdaterConfiguration& configuration() const { return m_configuration; }
    // Tests and screenshots only: puts the updater in a status without the road to it.
    void setStatusForTesting(UpdateStatus status) { setStatus(std::move(status)); }

Q_SIGNALS:
    void statusChanged();
    void isShowingUpdateSheetChanged();
    void autoCheckEnabledChanged();

private:
    explicit UpdateService(UpdaterConfiguration configuration);

    void setStatus(UpdateStatus status);
    bool isTrustedDownloadURL(const QUrl& url) const;
    QCoro::Task<void> runDownloadAndInstall(AppReleaseInfo release);
    QCoro::Task<bool> installFromImage(QString imagePath, QString privateFolder);
    QCoro::Task<void> launchSelfReplaceScript(QString imagePath, QString targetAppPath, QString privateFolder);

    UpdaterConfiguration m_configuration;
    UpdateStatus m_status = UpdateStatus::idle();
    bool m_isShowingUpdateSheet = false;
    bool m_autoCheckEnabled = true;
    bool m_isInstallRunning = false;
};
