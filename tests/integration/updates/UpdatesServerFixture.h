/*
 * Sets up updater tests that run inside the test process, with the shared UpdateService pointed at
 * a local HTTPS server and at fake platform services. SetUp installs the fakes and the
 * configuration before the test body can reach the service through updater(), and TearDown removes
 * them so the next test starts afresh. A test scripts the server, acts through updater(), lets
 * waitSettled() wait for the outcome, and then looks at the status, the recorded processes or the
 * private folder.
 */
#pragma once

#include "updates/UpdateService.h"

#include "platform/fake/FakeUpdateHost.h"
#include "platform/fake/RecordingProcessRunner.h"
#include "support/LocalHttpsServer.h"
#include "support/PlatformFixture.h"
#include "support/QStringPrinting.h"
#include "support/UpdateSigningKey.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The updater against a local HTTPS server that the test scripts, with a private folder
// and an application folder of its own, and a key pair made for the run. The install
// script is recorded, not run, and the process is never ended.
class UpdatesServerFixture : public PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        // A skip returns here with host and runner still null. TearDown runs all the same, which
        // works because it uses neither of them.
        if (!server.start())
            GTEST_SKIP() << "no local HTTPS server: " << server.error().toStdString();
        host = std::make_shared<platform::FakeUpdateHost>();
        host->temporaryFolder = folder.filePath(QStringLiteral("private"));
        QDir().mkpath(host->temporaryFolder);
        // mkpath creates the folder with the process's default permissions, so access for the
        // owner alone has to be set separately.
        QFile::setPermissions(host->temporaryFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        host->applicationFolder = folder.filePath(QStringLiteral("Apps/Brindleaf.app"));
        writeBundleVersion(QStringLiteral("2.2.9"));
        platform::UpdateHost::install(host);
        runner = std::make_shared<platform::RecordingProcessRunner>();
        platform::ProcessRunner::install(runner);

        // The server picks its port when it starts, so these addresses can only be built after
        // start() has succeeded.
        configuration.feedURL = server.url(QStringLiteral("/releases/latest.json"));
        configuration.webRootURL = server.url(QStringLiteral("/"));
        configuration.trustedDownloadHosts = {QStringLiteral("127.0.0.1")};
        configuration.signingPublicKey = key.publicKey();
        configuration.trustedCertificatesPem = server.trustedCertificatePem();
        configuration.requestTimeout = std::chrono::milliseconds(1500);
        // An hour's delay keeps the automatic check out of a test's run, so the requests the
        // server sees are those the test caused.
        configuration.autoCheckDelay = std::chrono::hours(1);
        UpdateService::resetSharedForTesting();
        UpdateService::setConfigurationForTesting(configuration);
    }

    void TearDown() override
    {
        // The service goes first, while the host and runner it works with are still installed.
        UpdateService::resetSharedForTesting();
        UpdateService::setConfigurationForTesting(std::nullopt);
        platform::UpdateHost::install(nullptr);
        platform::ProcessRunner::install(nullptr);
        PlatformFixture::TearDown();
    }

    // Needs host and its applicationFolder to be set. Opening for writing replaces the old
    // content, so a test may call this again to pose as another version. A failed ASSERT leaves
    // this helper only, not its caller.
    void writeBundleVersion(const QString& version)
    {
        QDir().mkpath(host->applicationFolder + QStringLiteral("/share/brindleaf"));
        QFile info(host->applicationFolder + QStringLiteral("/share/brindleaf/bundle-info.json"));
        ASSERT_TRUE(info.open(QIODevice::WriteOnly));
        info.write("{\"version\": \"" + version.toUtf8() + "\", \"build\": \"7\"}");
    }

    UpdateService& updater() { return UpdateService::shared(); }

    // Waits until a check or an installation has settled in a status other than the busy ones.
    bool waitSettled(int timeoutMs = 15000)
    {
        // Any status outside the three busy ones ends the wait, including the one before a check
        // begins. Call this after the work has been started, or it may return before anything has
        // happened.
        return waitUntil(
            [&] {
                const auto kind = updater().status().kind();
                return kind != UpdateStatus::Kind::checking && kind != UpdateStatus::Kind::downloading
                    && kind != UpdateStatus::Kind::installing;
            },
            timeoutMs);
    }

    // QDir::System adds entries such as sockets and broken links, so leftovers of those kinds are
    // listed too.
    QStringList privateFiles() const { return QDir(host->temporaryFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System); }

    QTemporaryDir folder;
    LocalHttpsServer server;
    UpdateSigningKey key;
    std::shared_ptr<platform::FakeUpdateHost> host;
    std::shared_ptr<platform::RecordingProcessRunner> runner;
    UpdaterConfiguration configuration;
};
