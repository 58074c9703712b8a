/*
 * Takes a packaged 1.0.0 folder through a real update to 2.0.0 and checks what the update left on
 * disk. SetUp builds both versions with the packaging script and keeps the image and its signature
 * in memory. A test then calls serve() to fix what the HTTPS server hands out, and after it
 * runInstalled(), since the program asks for the feed as soon as its event loop runs. The programs
 * are separate processes, so the tests learn what happened from the record file, the exit status
 * and the files under the temporary home.
 */
#include "support/LocalHttpsServer.h"
#include "support/QStringPrinting.h"
#include "support/UpdateSigningKey.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty text, so a wait can poll a record that no process
// has created yet.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The real road of an update: the packaging script builds the installed application folder
// and a signed image of a newer version, the installed program (a stand-in that carries the
// real updater) downloads it from a local HTTPS server, the real install script swaps the
// folder, and the new program starts and records its version.
class UpdateEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"squashfuse", "mksquashfs", "fusermount3", "zsh", "setsid", "openssl", "cmake"})
            if (QStandardPaths::findExecutable(QString::fromUtf8(name)).isEmpty())
                GTEST_SKIP() << name << " is not installed";
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
            GTEST_SKIP() << "no /dev/fuse: images cannot be attached here";
        probe = QCoreApplication::applicationDirPath() + QStringLiteral("/brindleaf-update-probe");
        if (!QFileInfo(probe).isExecutable())
            GTEST_SKIP() << "the stand-in program was not built";
        ASSERT_TRUE(server.start()) << server.error().toStdString();

        home = folder.filePath(QStringLiteral("home"));
        QDir().mkpath(home + QStringLiteral("/Apps"));
        record = folder.filePath(QStringLiteral("record"));
        const QString keyFile = folder.filePath(QStringLiteral("signing.pem"));
        // The script signs in a process of its own, so it needs the private key as a file. The
        // public half reaches the installed program through its environment in runInstalled().
        ASSERT_TRUE(key.writePrivateKeyPem(keyFile));
        caFile = folder.filePath(QStringLiteral("ca.pem"));
        QFile ca(caFile);
        ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
        ca.write(server.certificate().toPem());
        ca.close();

        // With --folder-only the script's output is used as an application folder, which the
        // rename below moves to where the temporary user's installed copy lives.
        ASSERT_TRUE(package({QStringLiteral("--version"), QStringLiteral("1.0.0"), QStringLiteral("--folder-only"),
                             QStringLiteral("--output"), folder.filePath(QStringLiteral("current"))}));
        installed = home + QStringLiteral("/Apps/Brindleaf.app");
        ASSERT_TRUE(QDir().rename(folder.filePath(QStringLiteral("current/Brindleaf.app")), installed));
        ASSERT_TRUE(package({QStringLiteral("--version"), QStringLiteral("2.0.0"), QStringLiteral("--signing-key"), keyFile,
                             QStringLiteral("--output"), folder.filePath(QStringLiteral("release"))}));
        QFile imageFile(folder.filePath(QStringLiteral("release/Brindleaf-2.0.0.sqfs")));
        ASSERT_TRUE(imageFile.open(QIODevice::ReadOnly));
        image = imageFile.readAll();
        QFile signatureFile(imageFile.fileName() + QStringLiteral(".sig"));
        ASSERT_TRUE(signatureFile.open(QIODevice::ReadOnly));
        signature = signatureFile.readAll();
        // These are raw bytes, which serve() turns into base64 for the feed. The same signature as
        // base64 text would be 88 characters long, so a script that wrote text would be caught
        // here.
        ASSERT_EQ(signature.size(), 64);
    }

    // Runs the packaging script to its end; the build folder is the parent of the folder that
    // holds the test binary. A failure is reported with the script's error output, but ADD_FAILURE
    // does not stop the caller, so the result is returned too and SetUp asserts on it.
    bool package(QStringList arguments)
    {
        const QString build = QFileInfo(QCoreApplication::applicationDirPath()).absolutePath();
        arguments << QStringLiteral("--build") << build << QStringLiteral("--program") << probe;
        QProcess script;
        script.start(QStringLiteral(BRINDLEAF_SOURCE_DIR "/scripts/package"), arguments);
        const bool ok = script.waitForFinished(180000) && script.exitCode() == 0;
        if (!ok)
            ADD_FAILURE() << script.readAllStandardError().toStdString();
        return ok;
    }

    // The feed carries the signature of the untouched image whatever bytes are served, which is
    // how a tampered image gets a signature that does not match. Feed and bytes are captured by
    // value, because the handler outlives this call and runs on the server's thread.
    void serve(QByteArray served)
    {
        const QByteArray feed = R"({"version": "2.0.0", "download_url": ")" + server.url(QStringLiteral("/dl/Brindleaf-2.0.0.sqfs")).toEncoded()
            + R"(", "signature": ")" + signature.toBase64() + R"(", "release_notes": "Faster ejects."})";
        server.setHandler([feed, served](const SeenRequest& request) {
            if (request.target == "/releases/latest.json")
                return PlannedReply::json(feed);
            // A request for anything but the feed gets the image, 256 KiB every 2 ms: a 1 MiB
            // image goes out in four pieces, so a download has stages between its start and its
            // end.
            PlannedReply reply;
            reply.body = served;
            reply.chunkSize = 256 * 1024;
            reply.chunkIntervalMs = 2;
            return reply;
        });
    }

    // Runs the installed program as the user of the temporary home; returns its exit status.
    int runInstalled()
    {
        QProcess program;
        // The rest of the environment is inherited. The XDG folders are set besides HOME because
        // values inherited from the person running the tests would take precedence over the
        // temporary home.
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("BRINDLEAF_PROBE_RECORD"), record);
        environment.insert(QStringLiteral("BRINDLEAF_PROBE_FEED_URL"), server.url(QStringLiteral("/releases/latest.json")).toString());
        environment.insert(QStringLiteral("BRINDLEAF_PROBE_CA"), caFile);
        environment.insert(QStringLiteral("BRINDLEAF_PROBE_PUBLIC_KEY"), QString::fromLatin1(key.publicKey().toBase64()));
        program.setProcessEnvironment(environment);
        program.start(installed + QStringLiteral("/bin/brindleaf"), {});
        if (!program.waitForFinished(90000))
            return -100;
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    }

    // Returns the whole JSON text. The tests look for the version together with its quotes, so
    // "2.0.0" does not match inside a longer one such as "12.0.0".
    QString installedVersion() const { return readAll(installed + QStringLiteral("/share/brindleaf/bundle-info.json")); }
    QString privateFolder() const { return home + QStringLiteral("/.cache/brindleaf/updates"); }

    QTemporaryDir folder;
    LocalHttpsServer server;
    UpdateSigningKey key;
    QString probe, home, record, caFile, installed;
    QByteArray image, signature;
};

} // namespace

TEST_F(UpdateEndToEndTest, DownloadsInstallsAndRelaunchesTheNewVersion)
{
    serve(image);
    EXPECT_EQ(runInstalled(), 0) << readAll(record).toStdString();
    // Status 0 only tells that the old program ended. The new one is not a child this test can
    // wait for, so its start is read from the record, which both programs append to.
    ASSERT_TRUE(waitUntil([&] { return readAll(record).contains(QStringLiteral("started 2.0.0")); }, 30000))
        << readAll(record).toStdString() << readAll(privateFolder() + QStringLiteral("/brindleaf-updater.log")).toStdString();
    // The new program checks too, finds itself current and ends.
    EXPECT_TRUE(waitUntil([&] { return readAll(record).contains(QStringLiteral("up to date\nexit 0")); }, 30000))
        << readAll(record).toStdString();

    const QString log = readAll(record);
    EXPECT_TRUE(log.startsWith(QStringLiteral("started 1.0.0\navailable 2.0.0\nprogress 0.050\n"))) << log.toStdString();
    // The exit line is written after the old program's event loop has returned, so its place
    // before the second start shows that the old program was leaving before the new one came up.
    EXPECT_TRUE(log.contains(QStringLiteral("progress 1.000\ninstalling\nexit 0\nstarted 2.0.0"))) << log.toStdString();
    EXPECT_TRUE(installedVersion().contains(QStringLiteral("\"2.0.0\"")));
    EXPECT_FALSE(QFileInfo::exists(installed + QStringLiteral(".old")));
    EXPECT_FALSE(QFileInfo::exists(installed + QStringLiteral(".new")));
    // Nothing of the download is left but the script and its log, in a folder only the user may enter.
    EXPECT_EQ(QFileInfo(privateFolder()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    for (const QString& name : QDir(privateFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        EXPECT_TRUE(name.startsWith(QStringLiteral("brindleaf-updater"))) << name.toStdString();
}

TEST_F(UpdateEndToEndTest, TamperedImageIsRefusedAndTheInstalledVersionStillStarts)
{
    QByteArray tampered = image;
    // Flips a single bit in the middle, for instance 0x41 to 0x61. The size stays the same, so
    // only a check of the content can tell the two images apart.
    tampered[tampered.size() / 2] = static_cast<char>(tampered[tampered.size() / 2] ^ 0x20);
    serve(tampered);
    EXPECT_EQ(runInstalled(), 3);
    EXPECT_TRUE(readAll(record).contains(QStringLiteral("error The downloaded update failed its signature check")))
        << readAll(record).toStdString();
    EXPECT_TRUE(installedVersion().contains(QStringLiteral("\"1.0.0\"")));
    EXPECT_TRUE(QDir(privateFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    // Both runs begin with "started 1.0.0", so with the old record in place the check below would
    // pass on the lines of the refused run.
    QFile::remove(record);
    serve(image);
    EXPECT_EQ(runInstalled(), 0);
    EXPECT_TRUE(readAll(record).startsWith(QStringLiteral("started 1.0.0")));
    EXPECT_TRUE(waitUntil([&] { return readAll(record).contains(QStringLiteral("started 2.0.0")); }, 30000));
}
