// A stand-in application for the end-to-end update test: packed as Brindleaf.app/bin/brindleaf,
// it records that it started and with which version, checks the test's feed and installs
// what it finds, exactly as the application's update sheet would.
#include "updates/UpdateService.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

namespace {

// Opens and closes the file for each line, so a line can be read by the waiting test as soon as it
// is recorded. Append keeps the lines of the program that ran before.
void record(const QString& line)
{
    QFile file(qEnvironmentVariable("BRINDLEAF_PROBE_RECORD"));
    if (file.open(QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this must be set before;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    UpdaterConfiguration configuration;
    configuration.feedURL = QUrl(qEnvironmentVariable("BRINDLEAF_PROBE_FEED_URL"));
    // Resolving "/" keeps the scheme, host and port of the feed and drops its path, so
    // /releases/latest.json becomes /.
    configuration.webRootURL = configuration.feedURL.resolved(QUrl(QStringLiteral("/")));
    configuration.trustedDownloadHosts = {configuration.feedURL.host()};
    configuration.signingPublicKey = QByteArray::fromBase64(qgetenv("BRINDLEAF_PROBE_PUBLIC_KEY"));
    QFile certificate(qEnvironmentVariable("BRINDLEAF_PROBE_CA"));
    if (certificate.open(QIODevice::ReadOnly))
        configuration.trustedCertificatesPem = certificate.readAll();
    configuration.autoCheckDelay = std::chrono::hours(1);
    // Set before the first call of shared(), so the service starts out with the test's feed and
    // key.
    UpdateService::setConfigurationForTesting(configuration);

    UpdateService& updater = UpdateService::shared();
    record(QStringLiteral("started ") + updater.currentVersion());
    QObject::connect(&updater, &UpdateService::statusChanged, &app, [&updater] {
        const UpdateStatus& status = updater.status();
        switch (status.kind()) {
        case UpdateStatus::Kind::available:
            record(QStringLiteral("available ") + status.release()->version);
            // Recorded before this call, because the call may change the status and enter this
            // slot again.
            updater.downloadAndInstall(*status.release());
            break;
        case UpdateStatus::Kind::downloading:
            record(QStringLiteral("progress ") + QString::number(status.progress(), 'f', 3));
            break;
        case UpdateStatus::Kind::installing:
            record(QStringLiteral("installing"));
            break;
        case UpdateStatus::Kind::upToDate:
            record(QStringLiteral("up to date"));
            QCoreApplication::exit(0);
            break;
        case UpdateStatus::Kind::error:
            record(QStringLiteral("error ") + status.message());
            QCoreApplication::exit(3);
            break;
        default:
            break;
        }
    });
    // Waits for the event loop to run, as QCoreApplication::exit() has no effect before exec() and
    // an early result would not end the program.
    QTimer::singleShot(0, &app, [&updater] { updater.checkForUpdates(true); });
    // Ends a stalled run with its own status, 30 seconds before the test stops waiting.
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(4); });
    const int status = QApplication::exec();
    record(QStringLiteral("exit ") + QString::number(status));
    return status;
}
