/*
 * Follows an update from the feed to the hand-over: the feed names an image and its signature, the
 * service downloads and verifies it, then starts the install script and asks the host to quit.
 * serve() plans both replies, feedFor() writes the feed, and checkAndInstall() drives the service
 * to an end state. The tests then read the traces in the host, the runner, the server's request
 * list and the private folder. A signature must be made from the same imageBytes that are served,
 * so a test that changes them does so before calling feedFor().
 */
#include "UpdatesServerFixture.h"

#include "updates/UpdateTexts.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>

#include <iostream>

namespace {

// The /dl/ prefix matters: serve() answers such paths with the image, and imageRequests() counts
// them.
const QString kImagePath = QStringLiteral("/dl/Brindleaf-3.0.0.sqfs");

// The size must be a multiple of 4, since whole 32-bit words are filled: 64 bytes take 16 words,
// while 66 would leave the last two bytes uninitialised. The fixed seed gives the same bytes on
// each run.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// A feed naming version 3.0.0 with an image on the same server, and the image itself.
class UpdateDownloadTest : public UpdatesServerFixture {
protected:
    void serve(const QByteArray& feed, std::function<PlannedReply()> imageReply = {})
    {
        // The default reply reads imageBytes when the request comes in, not when serve() is
        // called. The feed, by contrast, is copied into the handler.
        if (!imageReply)
            imageReply = [this] {
                PlannedReply reply;
                reply.body = imageBytes;
                return reply;
            };
        server.setHandler([feed, imageReply](const SeenRequest& request) {
            if (request.target == "/releases/latest.json")
                return PlannedReply::json(feed);
            if (request.target.startsWith("/dl/"))
                return imageReply();
            return PlannedReply::json("{}", 404);
        });
    }

    // A null signature leaves the field out of the feed, which is how the unsigned case is made;
    // an empty but non-null one would still write the field with an empty value. Without a link of
    // its own, the feed points to the image on this server.
    QByteArray feedFor(const QByteArray& signature, const QUrl& download = {}) const
    {
        const QUrl link = download.isEmpty() ? server.url(kImagePath) : download;
        QByteArray feed = R"({"version": "3.0.0", "download_url": ")" + link.toEncoded() + "\"";
        if (!signature.isNull())
            feed += R"(, "signature": ")" + signature.toBase64() + "\"";
        return feed + "}";
    }

    // Checks, then installs what the check found, as the sheet's button would.
    void checkAndInstall()
    {
        updater().checkForUpdates(true);
        ASSERT_TRUE(waitSettled());
        ASSERT_EQ(updater().status().kind(), UpdateStatus::Kind::available) << updater().status().message().toStdString();
        updater().downloadAndInstall(*updater().status().release());
        // A successful run stays in the installing state, so the exit status is what ends the wait
        // there. Otherwise the wait ends on idle or error; available counts as still busy because
        // it is the state the install starts from. Should the wait run out, a closed sheet is
        // accepted as an end too.
        ASSERT_TRUE(waitUntil([&] {
            const auto kind = updater().status().kind();
            return host->exitStatus.has_value() || (kind != UpdateStatus::Kind::downloading && kind != UpdateStatus::Kind::installing
                                                    && kind != UpdateStatus::Kind::available);
        }) || !updater().isShowingUpdateSheet());
    }

    // Counts since the server started, so a test with several rounds has to compare the values
    // before and after.
    int imageRequests() const
    {
        int count = 0;
        for (const SeenRequest& request : server.requests())
            count += request.target.startsWith("/dl/") ? 1 : 0;
        return count;
    }

    QByteArray imageBytes = randomBytes(256 * 1024);
};

} // namespace

TEST_F(UpdateDownloadTest, SignedImageHandsOverToTheInstallScript)
{
    serve(feedFor(key.sign(imageBytes)));
    checkAndInstall();
    ASSERT_EQ(host->exitStatus, std::optional<int>(0));
    EXPECT_FALSE(updater().isShowingUpdateSheet());
    // The status stays at installing after the quit request, as the script does its work once the
    // application has gone.
    EXPECT_EQ(updater().status(), UpdateStatus::installing());

    const QString image = host->temporaryFolder + QStringLiteral("/Brindleaf-3.0.0.sqfs");
    QFile downloaded(image);
    ASSERT_TRUE(downloaded.open(QIODevice::ReadOnly));
    EXPECT_EQ(downloaded.readAll(), imageBytes);

    const QString script = host->temporaryFolder + QStringLiteral("/brindleaf-updater-4242.sh");
    QFile scriptFile(script);
    ASSERT_TRUE(scriptFile.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(scriptFile.readAll());
    // The single quotes belong to the check: they keep the shell from splitting or expanding the
    // paths. The match stops after "mnt-" and leaves the suffix of the mount folder open.
    EXPECT_TRUE(text.contains(QStringLiteral("squashfuse '") + image + QStringLiteral("' '") + host->temporaryFolder
                              + QStringLiteral("/brindleaf-update-mnt-")));
    EXPECT_TRUE(text.contains(QStringLiteral("exec > '") + host->temporaryFolder + QStringLiteral("/brindleaf-updater.log' 2>&1")));
    // The mask is 0026 in octal, and none of its bits may be set: 0700 passes, while 0644 would
    // leave 0004 and fail. Group read and the execute bits are not checked.
    EXPECT_EQ(QFileInfo(script).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::WriteGroup),
              QFileDevice::Permissions());

    const auto requests = runner->requests();
    ASSERT_EQ(requests.size(), 1);
    // nohup and the trailing & let the script outlive the application that starts it, and the
    // redirections free it from the application's streams.
    EXPECT_EQ(requests[0].arguments,
              (QStringList{QStringLiteral("-c"), QStringLiteral("nohup '") + script + QStringLiteral("' </dev/null >/dev/null 2>&1 &")}));
}

TEST_F(UpdateDownloadTest, FolderThatCannotBeReplacedGetsTheImageHandedOver)
{
    // The parent folder decides, since renaming a folder or creating one beside it needs write
    // access there, not in the folder itself.
    host->readOnlyFolders = {QFileInfo(host->applicationFolder).absolutePath()};
    serve(feedFor(key.sign(imageBytes)));
    checkAndInstall();
    const QUrl image = QUrl::fromLocalFile(host->temporaryFolder + QStringLiteral("/Brindleaf-3.0.0.sqfs"));
    // The verified image is opened as a local file instead; no script is started and the
    // application keeps running.
    EXPECT_EQ(host->openedUrls, (QList<QUrl>{image}));
    EXPECT_EQ(updater().status(), UpdateStatus::idle());
    EXPECT_FALSE(updater().isShowingUpdateSheet());
    EXPECT_FALSE(host->exitStatus);
    EXPECT_TRUE(runner->requests().isEmpty());
}

// Every hostile answer ends in a refusal the user can read; nothing is installed, the
// process goes on, and no download is left behind.
TEST_F(UpdateDownloadTest, HostileServersAreRefused)
{
    const QString signatureInvalid = updateTexts::updateSignatureInvalid(AppLanguage::english);
    // serveIt plans the replies, expect looks at the final status, and imageRequests is how often
    // the image may be asked for. It is 0 for the missing signature, which is refused before any
    // download, and 1 elsewhere, so a failed download is not tried again.
    struct Case {
        const char* name;
        std::function<void()> serveIt;
        std::function<void(const UpdateStatus&)> expect;
        int imageRequests;
    } cases[] = {
        {"tampered image",
         [&] {
             QByteArray tampered = imageBytes;
             // Flips the lowest bit of one byte in a copy. The length stays right and imageBytes
             // keeps matching the signature, so the signature check alone can notice the change.
             tampered[1000] = static_cast<char>(tampered[1000] ^ 1);
             serve(feedFor(key.sign(imageBytes)), [tampered] {
                 PlannedReply reply;
                 reply.body = tampered;
                 return reply;
             });
         },
         [&](const UpdateStatus& s) { EXPECT_EQ(s.message(), signatureInvalid); EXPECT_TRUE(s.releasePage()); }, 1},
        {"wrong signature", [&] { serve(feedFor(randomBytes(64))); },
         [&](const UpdateStatus& s) { EXPECT_EQ(s.message(), signatureInvalid); }, 1},
        {"signature of another key",
         [&] {
             // The signature is well formed and covers the right bytes, but comes from a key other
             // than the fixture's.
             UpdateSigningKey other;
             serve(feedFor(other.sign(imageBytes)));
         },
         [&](const UpdateStatus& s) { EXPECT_EQ(s.message(), signatureInvalid); }, 1},
        {"missing signature", [&] { serve(feedFor(QByteArray())); },
         [&](const UpdateStatus& s) { EXPECT_EQ(s.message(), updateTexts::updateNotSigned(AppLanguage::english)); }, 0},
        {"redirect to another host",
         [&] {
             // Another host name with the same /dl/ path: a followed redirect would ask for the
             // image again, and this row allows a single request.
             const QUrl elsewhere = server.url(kImagePath, QStringLiteral("localhost"));
             serve(feedFor(key.sign(imageBytes)), [elsewhere] { return PlannedReply::redirect(elsewhere); });
         },
         [&](const UpdateStatus& s) {
             EXPECT_TRUE(s.message().startsWith(QStringLiteral("Failed to download update: "))) << s.message().toStdString();
         },
         1},
        {"truncated download",
         [&] {
             // The reply announces 262144 bytes and delivers 131072. This must end as a failed
             // download, not as an invalid signature, so the user learns the real cause.
             const QByteArray half = imageBytes.left(imageBytes.size() / 2);
             const qint64 full = imageBytes.size();
             serve(feedFor(key.sign(imageBytes)), [half, full] {
                 PlannedReply reply;
                 reply.body = half;
                 reply.declaredLength = full;
                 return reply;
             });
         },
         [&](const UpdateStatus& s) { EXPECT_TRUE(s.message().startsWith(QStringLiteral("Failed to download update: "))); }, 1},
        {"missing file", [&] { serve(feedFor(key.sign(imageBytes)), [] { return PlannedReply::json("{}", 404); }); },
         [&](const UpdateStatus& s) { EXPECT_EQ(s.message(), QStringLiteral("Download failed (HTTP 404).")); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateService::resetSharedForTesting();
        // Taken before the row starts, because the server's request list grows over all rows.
        const int before = imageRequests();
        c.serveIt();
        checkAndInstall();
        ASSERT_EQ(updater().status().kind(), UpdateStatus::Kind::error);
        c.expect(updater().status());
        EXPECT_TRUE(updater().isShowingUpdateSheet());
        EXPECT_EQ(imageRequests() - before, c.imageRequests);
        // Host and runner are not renewed between rows, so a quit or a command from any row so far
        // would show up here.
        EXPECT_FALSE(host->exitStatus);
        EXPECT_TRUE(runner->requests().isEmpty());
        EXPECT_TRUE(privateFiles().isEmpty()) << privateFiles().join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(UpdateDownloadTest, PlainHttpLinkOpensTheReleasePageInstead)
{
    // The signature is valid, which leaves the scheme of the link as the one reason not to
    // download.
    QUrl http = server.url(kImagePath);
    http.setScheme(QStringLiteral("http"));
    serve(feedFor(key.sign(imageBytes), http));
    updater().checkForUpdates(true);
    ASSERT_TRUE(waitSettled());
    const AppReleaseInfo release = *updater().status().release();
    // The check has already swapped the link for the release page, and downloadAndInstall() takes
    // equal links as a page to open. It does so within the call, so no wait is needed before the
    // checks below.
    EXPECT_EQ(release.downloadURL, release.htmlURL);
    updater().downloadAndInstall(release);
    EXPECT_EQ(host->openedUrls, (QList<QUrl>{release.htmlURL}));
    EXPECT_FALSE(updater().isShowingUpdateSheet());
    EXPECT_EQ(imageRequests(), 0);
}

TEST_F(UpdateDownloadTest, LinkPlantedAtTheImageNameIsReplacedNotFollowed)
{
    const QString victim = folder.filePath(QStringLiteral("victim"));
    QFile victimFile(victim);
    ASSERT_TRUE(victimFile.open(QIODevice::WriteOnly));
    victimFile.write("keep me");
    victimFile.close();
    const QString image = host->temporaryFolder + QStringLiteral("/Brindleaf-3.0.0.sqfs");
    // The link sits where the download will be stored. Writing through it would overwrite the
    // victim file.
    ASSERT_TRUE(QFile::link(victim, image));

    serve(feedFor(key.sign(imageBytes)));
    checkAndInstall();
    ASSERT_EQ(host->exitStatus, std::optional<int>(0));
    ASSERT_TRUE(victimFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(victimFile.readAll(), "keep me");
    // Needed beside the size check, since QFileInfo::size() follows a link and would report the
    // size of its target.
    EXPECT_FALSE(QFileInfo(image).isSymLink());
    EXPECT_EQ(QFileInfo(image).size(), imageBytes.size());
}

TEST_F(UpdateDownloadTest, SecondInstallWhileOneRunsIsIgnored)
{
    serve(feedFor(key.sign(imageBytes)), [this] {
        PlannedReply reply;
        reply.body = imageBytes;
        // Keeps the first download open while the second call is made.
        reply.delayBeforeHeadersMs = 300;
        return reply;
    });
    updater().checkForUpdates(true);
    ASSERT_TRUE(waitSettled());
    // A copy, because starting the install changes the status that the release is read from.
    const AppReleaseInfo release = *updater().status().release();
    updater().downloadAndInstall(release);
    updater().downloadAndInstall(release);
    ASSERT_TRUE(waitUntil([&] { return host->exitStatus.has_value(); }));
    EXPECT_EQ(imageRequests(), 1);
    EXPECT_EQ(runner->requests().size(), 1);
}

// The event loop keeps turning through a 10 MB download with progress: no turn of the GUI
// thread waits longer than one frame (16 ms).
TEST_F(UpdateDownloadTest, GuiThreadNeverStallsDuringADownload)
{
    // Replaced before feedFor() signs it. At 64 KiB per chunk this makes 160 chunks, and with 6 ms
    // between them the download lasts about a second, long enough for stalls to show.
    imageBytes = randomBytes(10 * 1024 * 1024);
    serve(feedFor(key.sign(imageBytes)), [this] {
        PlannedReply reply;
        reply.body = imageBytes;
        reply.chunkSize = 64 * 1024;
        reply.chunkIntervalMs = 6;
        return reply;
    });
    updater().checkForUpdates(true);
    ASSERT_TRUE(waitSettled());

    QList<double> progress;
    // Connected after the check has settled, so the list starts with the download.
    QObject::connect(&updater(), &UpdateService::statusChanged, [&] {
        if (updater().status().kind() == UpdateStatus::Kind::downloading)
            progress.append(updater().status().progress());
    });
    QElapsedTimer clock;
    // -1 marks that no tick has come yet; a gap needs two ticks, so the time before the first one
    // is not measured.
    qint64 last = -1;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    // The timer is due every millisecond, so a longer gap between two ticks means that the event
    // loop was held up. Ticks at 5 ms and 25 ms give a gap of 20,000,000 ns, which is above the
    // 16,000,000 allowed: it is printed with the status at that moment and fails the test at the
    // end.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0)
            longest = std::max(longest, now - last);
        if (last >= 0 && now - last > 16'000'000)
            std::cout << "gap " << (now - last) / 1e6 << " ms at " << now / 1e6 << " ms, status "
                      << static_cast<int>(updater().status().kind()) << std::endl;
        last = now;
    });
    clock.start();
    ticker.start();
    updater().downloadAndInstall(*updater().status().release());
    ASSERT_TRUE(waitUntil([&] { return host->exitStatus.has_value(); }, 30000)) << updater().status().message().toStdString();
    ticker.stop();

    EXPECT_LT(longest, 16'000'000) << "longest turn " << longest / 1'000'000.0 << " ms";
    std::cout << "longest turn of the event loop: " << longest / 1'000'000.0 << " ms over " << progress.size()
              << " progress values" << std::endl;
    // The network layer reports progress a few times a second, not per packet.
    ASSERT_GE(progress.size(), 4);
    // The size check above keeps first() and last() from being called on an empty list. Progress
    // starts at 0.05, may repeat a value but not fall back, and has to reach exactly 1.0.
    EXPECT_DOUBLE_EQ(progress.first(), 0.05);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
}
