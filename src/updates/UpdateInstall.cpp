// Download, signature check and hand-over to the install script.
#include "updates/UpdateService.h"

#include "core/concurrency/Detached.h"
#include "core/settings/AppSettings.h"
#include "platform/FileSignature.h"
#include "platform/HttpTransport.h"
#include "platform/ProcessRunner.h"
#include "platform/ToolTable.h"
#include "platform/UpdateHost.h"
#include "updates/InstallScript.h"
#include "updates/ReleaseFeed.h"
#include "updates/UpdateTexts.h"
#include "updates/UpdatesLog.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QUuid>

#include <QCoroTimer>

#include <chrono>

namespace {

// Time between closing the sheet and ending the process. It is short beside the script's wait of
// at most 30 * 0.2 = 6 seconds for the process to end.
constexpr auto kExitDelay = std::chrono::milliseconds(250);

// Resets the one-install-at-a-time flag however the operation ends.
class InstallGuard {
public:
    // The flag is a member of the service, held by reference, so it may be touched only while the
    // service exists.
    InstallGuard(QPointer<UpdateService> service, bool& flag) : m_service(std::move(service)), m_flag(flag) { m_flag = true; }
    ~InstallGuard()
    {
        // The coroutine can outlive the service; writing the flag then would hit freed memory.
        if (m_service)
            m_flag = false;
    }
    // A copy would clear the flag while the first guard's operation is still running.
    InstallGuard(const InstallGuard&) = delete;
    InstallGuard& operator=(const InstallGuard&) = delete;

private:
    QPointer<UpdateService> m_service;
    bool& m_flag;
};

bool isImageURL(const QUrl& url)
{
    // Only the path counts, not the query: /a/Brindleaf-1.2.SQFS?x=1 passes.
    return QFileInfo(url.path()).suffix().toLower() == QLatin1String("sqfs");
}

} // namespace

// Entry point that lets one installation run at a time. No suspension lies between testing the
// flag and setting it, so a second call on the same thread cannot slip in between. The guard lives
// in this coroutine's frame and covers the whole of runDownloadAndInstall, including its early
// returns.
QCoro::Task<void> UpdateService::downloadAndInstall(AppReleaseInfo release)
{
    if (m_isInstallRunning) {
        qCInfo(lcUpdates) << "an installation is already running; ignoring the second request";
        co_return;
    }
    InstallGuard guard(this, m_isInstallRunning);
    auto run = runDownloadAndInstall(std::move(release));
    co_await std::move(run);
}

// Checks the release, downloads under a temporary name, renames, verifies the signature and only
// then installs. The release is taken by value because it must survive the suspensions. After the
// download and the verification the service may be gone, so self is tested before any member is
// used.
QCoro::Task<void> UpdateService::runDownloadAndInstall(AppReleaseInfo release)
{
    const AppLanguage language = AppSettings::shared().language();
    const auto host = platform::UpdateHost::shared();

    // The feed parser falls back to the release page when it finds no trusted image, and such a
    // URL ends here.
    if (!isTrustedDownloadURL(release.downloadURL) || !isImageURL(release.downloadURL)) {
        qCInfo(lcUpdates) << "no trusted image in the release; opening its page";
        host->openUrl(release.htmlURL);
        setIsShowingUpdateSheet(false);
        co_return;
    }
    // Raw Ed25519 keys have 32 bytes and signatures 64. Testing this first avoids fetching an
    // image that could never be verified.
    if (m_configuration.signingPublicKey.size() != 32 || release.imageSignature.size() != 64) {
        qCWarning(lcUpdates) << "release image carries no signature that can be checked; not downloading";
        setStatus(UpdateStatus::error(updateTexts::updateNotSigned(language), release.htmlURL));
        co_return;
    }
    const QString folder = host->privateTemporaryFolder();
    if (folder.isEmpty()) {
        qCWarning(lcUpdates) << "no private folder for the download";
        setStatus(UpdateStatus::error(updateTexts::noPrivateFolder(language)));
        co_return;
    }

    setStatus(UpdateStatus::downloading(0.05));
    platform::HttpRequest request{.url = release.downloadURL,
                                  .timeout = m_configuration.requestTimeout,
                                  .trustedCertificatesPem = m_configuration.trustedCertificatesPem};
    // Copied so that the redirect guard does not depend on the service while the transfer runs.
    const QSet<QString> hosts = m_configuration.trustedDownloadHosts;
    // Each redirect target must meet the same host rule as the first URL. The leading :: reaches
    // the free function, which the member of the same name hides.
    platform::RedirectGuard redirects = [hosts](const QUrl& target) { return ::isTrustedDownloadURL(target, hosts); };
    // A random name per attempt avoids colliding with a leftover of an earlier one.
    const QString downloadPath =
        folder + QStringLiteral("/bf-dl-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".sqfs");

    // The query is kept out of the log.
    qCInfo(lcUpdates) << "downloading" << release.downloadURL.toString(QUrl::RemoveQuery);
    QPointer<UpdateService> self(this);
    auto onProgress = [self](double fraction) {
        if (self)
            self->setStatus(UpdateStatus::downloading(fraction));
    };
    auto download = platform::HttpTransport::shared()->downloadToFile(request, downloadPath, redirects, onProgress);
    const platform::HttpOutcome outcome = co_await std::move(download);
    if (!self)
        co_return;

    if (!outcome.succeeded()) {
        qCWarning(lcUpdates) << "download failed:" << outcome.errorText;
        setStatus(UpdateStatus::error(updateTexts::downloadFailed(language, outcome.errorText)));
        co_return;
    }
    // An HTTP error still counts as a completed transfer, so a 404 gets past the test above and
    // has to be caught here.
    if (outcome.isHttp && !outcome.isSuccessStatus()) {
        qCWarning(lcUpdates) << "download answered with HTTP" << outcome.statusCode;
        QFile::remove(outcome.filePath); // an error page, of no use to anyone
        setStatus(UpdateStatus::error(updateTexts::downloadHttpFailed(language, outcome.statusCode)));
        co_return;
    }

    // The version passed the feed's check, so it is a plain file-name part.
    const QString imagePath = folder + QStringLiteral("/Brindleaf-") + release.version + QStringLiteral(".sqfs");
    // QFile::rename does not overwrite, so an image left from an earlier attempt would make it
    // fail.
    QFile::remove(imagePath); // removes a link itself, never its target
    QFile downloaded(outcome.filePath);
    if (!downloaded.rename(imagePath)) {
        qCWarning(lcUpdates) << "could not move the image into place:" << downloaded.errorString();
        setStatus(UpdateStatus::error(updateTexts::downloadFailed(language, downloaded.errorString())));
        co_return;
    }

    // The worker gets its own copies and never reaches into the service from another thread.
    const QByteArray signature = release.imageSignature;
    const QByteArray key = m_configuration.signingPublicKey;
    auto verify = [imagePath, signature, key] { return platform::isFileSignatureValid(imagePath, signature, key); };
    auto verification = runDetached(std::move(verify));
    const bool verified = co_await std::move(verification);
    if (!self)
        co_return;
    if (!verified) {
        qCWarning(lcUpdates) << "image signature check failed; image deleted";
        // Deleted so that an image that failed the check does not stay under its final name.
        QFile::remove(imagePath);
        setStatus(UpdateStatus::error(updateTexts::updateSignatureInvalid(language), release.htmlURL));
        co_return;
    }
    qCInfo(lcUpdates) << "image signature verified";

    setStatus(UpdateStatus::installing());
    auto install = installFromImage(imagePath, folder);
    co_await std::move(install);
}

// Expects an image whose signature has been verified. Answers false when the image is handed to
// the desktop or the service disappears, and true once the exit has been requested.
QCoro::Task<bool> UpdateService::installFromImage(QString imagePath, QString privateFolder)
{
    const auto host = platform::UpdateHost::shared();
    const QString bundle = host->runningApplicationFolder();
    // The script creates its .new and .old folders beside the bundle, so the parent must be
    // writable: for /opt/Brindleaf.app that is /opt.
    const bool replaceable = !bundle.isEmpty() && QFileInfo(bundle).suffix() == QLatin1String("app")
        && !host->isInVolumesFolder(bundle) && host->isWritableFolder(QFileInfo(bundle).absolutePath());
    if (!replaceable) {
        qCInfo(lcUpdates) << "application folder cannot be replaced in place; handing the image to the desktop";
        host->openUrl(QUrl::fromLocalFile(imagePath));
        setStatus(UpdateStatus::idle());
        setIsShowingUpdateSheet(false);
        co_return false;
    }

    QPointer<UpdateService> self(this);
    auto launch = launchSelfReplaceScript(imagePath, bundle, privateFolder);
    co_await std::move(launch);
    if (!self)
        co_return false;
    setIsShowingUpdateSheet(false);
    // The event loop keeps running during this pause, so the closing of the sheet can take effect
    // before the exit.
    auto pause = QCoro::sleepFor(kExitDelay);
    co_await std::move(pause);
    qCInfo(lcUpdates) << "ending for the install script";
    // The script polls this process's id and goes on to the swap once it has ended.
    host->exitProcess(0);
    co_return true;
}

// Writes the install script into the private folder and starts it through zsh. The worker captures
// only values, so it does not need the service to stay alive.
QCoro::Task<void> UpdateService::launchSelfReplaceScript(QString imagePath, QString targetAppPath, QString privateFolder)
{
    const auto host = platform::UpdateHost::shared();
    InstallScriptValues values;
    values.processId = host->processId();
    // The seconds give attempts made at different times separate mount points.
    values.mountPoint = privateFolder + QStringLiteral("/brindleaf-update-mnt-")
        + QString::number(QDateTime::currentSecsSinceEpoch());
    values.imagePath = imagePath;
    values.bundlePath = targetAppPath;
    values.logPath = privateFolder + QStringLiteral("/brindleaf-updater.log");
    const QString scriptPath = privateFolder + QLatin1Char('/') + installScriptFileName(values.processId);

    QString zsh = platform::ToolTable::shared()->zsh;
    // The usual location serves when the tool table has no entry.
    if (zsh.isEmpty())
        zsh = QStringLiteral("/bin/zsh");
    const QByteArray text = installScriptText(values).toUtf8();
    // Writing (with its flush to disk) and starting happen off the GUI thread.
    auto writeAndStart = [scriptPath, text, zsh] {
        // QSaveFile writes to a temporary file and renames it on commit, so a half-written script
        // never appears under scriptPath.
        QSaveFile script(scriptPath);
        if (!script.open(QIODevice::WriteOnly) || script.write(text) != text.size() || !script.commit())
            qCWarning(lcUpdates) << "could not write the install script:" << script.errorString();
        // The launch command runs the script by its path, which needs the execute bit. It must be
        // set before the start below; group and others get no access.
        QFile::setPermissions(scriptPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The command ends in &, so zsh returns at once and the 5 seconds limit only the launch,
        // not the installation.
        platform::ProcessRequest request{.program = zsh,
                                         .arguments = {QStringLiteral("-c"), installLaunchCommand(scriptPath)},
                                         .timeout = std::chrono::milliseconds(5000)};
        return platform::ProcessRunner::shared()->run(request);
    };
    auto started = runDetached(std::move(writeAndStart));
    const platform::ProcessResult result = co_await std::move(started);
    // Only locals are used after the wait, so no test of the service is needed here.
    qCInfo(lcUpdates) << "install script started:" << result.succeeded() << "log:" << values.logPath;
}
