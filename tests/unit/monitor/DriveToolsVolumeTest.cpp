/*
 * Exercises the tools DiskMonitorService offers for a single volume: the Spotlight marker, opening
 * its folder, the speed test and the preview of leftover files. Files written below `rootPath`
 * give the scans something to find, while opened folders and the speed test's file calls are only
 * recorded. A PoolGate holds the thread pool back where a test must look before a scan can answer.
 * Several tests pass edited copies of a record, so the argument and the catalogue differ on
 * purpose.
 */
#include "DriveToolsFixture.h"
#include "core/concurrency/Detached.h"
#include "support/PoolGate.h"

#include "platform/VolumePaths.h"
#include "services/spotlight/SpotlightControlService.h"

using namespace std::chrono_literals;

namespace {

class DriveToolsVolumeTest : public DriveToolsFixture {};

TEST_F(DriveToolsVolumeTest, TheSpotlightSwitchFlipsOnlyWhenTheMarkerChanged)
{
    setVolumes({stickAt("STICK")});
    writeFile(rootPath + "/STICK/.DS_Store");
    auto& m = start();
    const DiskVolume stick = scannedVolume(rootPath + "/STICK", 1);
    const QString marker = rootPath + "/STICK/.metadata_never_index";

    m.toggleSpotlightIndexing(stick);
    settle();
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_TRUE(recordWithID(stick.id())->isSpotlightDisabled);
    // The catalogue's record is read again here, since `stick` still carries the flag from before
    // the first flip.
    m.toggleSpotlightIndexing(*recordWithID(stick.id()));
    settle();
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_FALSE(recordWithID(stick.id())->isSpotlightDisabled);

    // The marker cannot be written where the volume was: the flag stays and the user is told.
    DiskVolume gone = *recordWithID(stick.id());
    // No folder exists there, so writing the marker fails; the second copy below has no path at
    // all. Both lead to the same error toast.
    gone.mountPoint = rootPath + "/NotThere";
    m.toggleSpotlightIndexing(gone);
    DiskVolume unmounted = gone;
    unmounted.mountPoint = std::nullopt;
    m.toggleSpotlightIndexing(unmounted);
    settle();
    EXPECT_FALSE(recordWithID(stick.id())->isSpotlightDisabled);

    EXPECT_EQ(toasts, (QList<std::pair<QString, ToastKind>>{
                          {"Spotlight indexing disabled on \"STICK\"", ToastKind::success},
                          {"Spotlight indexing enabled on \"STICK\"", ToastKind::success},
                          {"Could not change Spotlight indexing on \"STICK\"", ToastKind::error},
                          {"Could not change Spotlight indexing on \"STICK\"", ToastKind::error},
                      }));
    EXPECT_TRUE(busyMarks.isEmpty());
}

TEST_F(DriveToolsVolumeTest, TheSpotlightSwitchOnADemoDriveOnlyFlipsTheFlag)
{
    // The language is set before `start()`, and the toast below is expected in Traditional
    // Chinese.
    installPlatform({{"bf.language", "zh-Hant"}});
    auto& m = start();
    const DiskVolume demo = *recordWithID("demo-ntfs-dirty");
    ASSERT_FALSE(demo.isSpotlightDisabled);
    m.toggleSpotlightIndexing(demo);
    settle();
    EXPECT_TRUE(recordWithID("demo-ntfs-dirty")->isSpotlightDisabled);
    EXPECT_EQ(toastTexts(), QStringList({"已禁止 Spotlight 索引「WD My Passport Ultra」"}));
    // The demo mount point is no real folder, so the flag changed without a marker being written.
    EXPECT_FALSE(QFileInfo::exists(*demo.mountPoint));
}

TEST_F(DriveToolsVolumeTest, TheFileManagerOpensTheVolumeOrElseTheVolumesFolder)
{
    setVolumes({stickAt("STICK")});
    auto& m = start();
    DiskVolume stick = scannedVolume(rootPath + "/STICK");
    m.openInFinder(stick);
    // Only the copy changes: first to a folder that does not exist, then to none. Both fall back
    // to the volumes folder.
    stick.mountPoint = rootPath + "/Unplugged";
    m.openInFinder(stick);
    stick.mountPoint = std::nullopt;
    m.openInFinder(stick);
    EXPECT_EQ(workspace->openedFolders,
              QStringList({rootPath + "/STICK", platform::volumesFolder(), platform::volumesFolder()}));
}

TEST_F(DriveToolsVolumeTest, TheSpeedTestMarksTheVolumeAndKeepsItsResult)
{
    setVolumes({stickAt("STICK")});
    auto& m = start();
    const DiskVolume stick = scannedVolume(rootPath + "/STICK");
    // Makes the fake write last a while, so the rate rests on a measured time.
    speedFiles->writeDuration = 20ms;

    run(m.runSpeedTest(stick));

    const auto result = recordWithID(stick.id())->speedTestResult;
    ASSERT_TRUE(result);
    EXPECT_GT(result->writeMBps, 0);
    EXPECT_EQ(speedFiles->calls().first(), "write " + rootPath + "/STICK/.brindleaf_speedtest.tmp");
    ASSERT_EQ(toasts.size(), 2);
    EXPECT_EQ(toasts[0], std::pair(QString("Benchmarking \"STICK\" speed…"), ToastKind::progress));
    // The measured rates differ from run to run, so the expected text is built from the stored
    // result.
    EXPECT_EQ(toasts[1].first, L10n{AppLanguage::english}.speedResultSummary(result->readMBps, result->writeMBps));
    EXPECT_EQ(busyMarks, QStringList({stick.id(), "<none>"}));
}

TEST_F(DriveToolsVolumeTest, TheDemoPreviewShowsBetweenOneAndSixSamples)
{
    auto& m = start();
    // The number of samples is held between 1 and 6: a count of 0 still shows one, 2 shows two,
    // and 10 stops at six.
    const struct {
        qint64 count;
        QStringList items;
    } cases[] = {
        {0, {".DS_Store"}},
        {2, {".DS_Store", "._Documents"}},
        {10, {".DS_Store", "._Documents", "Photos/.DS_Store", "Photos/._IMG_0012.JPG", ".Trashes", ".fseventsd"}},
    };
    for (const auto& c : cases) {
        m.updateVolume("demo-ntfs-t7", [&](DiskVolume& v) { v.ghostFilesCount = c.count; });
        m.toggleGhostPreview(*recordWithID("demo-ntfs-t7"));
        EXPECT_EQ(m.ghostPreviewVolumeID(), "demo-ntfs-t7");
        EXPECT_EQ(m.ghostPreviewItems(), c.items) << c.count;
        EXPECT_FALSE(m.isLoadingGhostPreview());
        m.toggleGhostPreview(*recordWithID("demo-ntfs-t7"));
        EXPECT_FALSE(m.ghostPreviewVolumeID()) << "the same volume again closes the preview";
        EXPECT_TRUE(m.ghostPreviewItems().isEmpty());
    }
    EXPECT_TRUE(busyMarks.isEmpty());
}

TEST_F(DriveToolsVolumeTest, ThePreviewListsPathsBelowTheRootAndCountsWhatItFound)
{
    setVolumes({stickAt("STICK")});
    writeFile(rootPath + "/STICK/.DS_Store");
    writeFile(rootPath + "/STICK/Photos/._IMG_1.JPG", QByteArray(100, 'p'));
    writeFile(rootPath + "/STICK/Photos/IMG_1.JPG");
    auto& m = start();
    DiskVolume stick = scannedVolume(rootPath + "/STICK", 1);
    stick.mountPoint = rootPath + "/STICK/"; // a root written with its slash is not doubled

    PoolGate gate(userInitiatedPool()); // the walk cannot answer before we have looked
    m.toggleGhostPreview(stick);
    EXPECT_TRUE(m.isLoadingGhostPreview());
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return !m.isLoadingGhostPreview(); }));

    QStringList items = m.ghostPreviewItems();
    // The order in which the walk meets the files is not fixed.
    items.sort();
    EXPECT_EQ(items, QStringList({".DS_Store", "Photos/._IMG_1.JPG"}));
    EXPECT_EQ(recordWithID(stick.id())->ghostFilesCount, 2);
    // 100 bytes of the ._ file plus 10 that `writeFile()` puts in .DS_Store by default; IMG_1.JPG
    // is an ordinary file and stays out.
    EXPECT_EQ(recordWithID(stick.id())->ghostFilesBytes, 110);
}

TEST_F(DriveToolsVolumeTest, ThePreviewKeepsAtMostThreeHundredPaths)
{
    setVolumes({stickAt("STICK")});
    // 20 more than the preview keeps, so the list stops at 300 while the count goes on to 320.
    for (int i = 0; i < 320; ++i)
        writeFile(rootPath + QStringLiteral("/STICK/._file%1").arg(i), "x");
    auto& m = start();
    const DiskVolume stick = scannedVolume(rootPath + "/STICK", 320);
    m.toggleGhostPreview(stick);
    ASSERT_TRUE(waitUntil([&] { return !m.isLoadingGhostPreview(); }));
    EXPECT_EQ(m.ghostPreviewItems().size(), 300);
    EXPECT_EQ(recordWithID(stick.id())->ghostFilesCount, 320) << "the count is the scan's, not the list's";
}

TEST_F(DriveToolsVolumeTest, AScanThatReturnsAfterThePreviewClosedIsDropped)
{
    setVolumes({stickAt("STICK")});
    writeFile(rootPath + "/STICK/.DS_Store");
    auto& m = start();
    const DiskVolume stick = scannedVolume(rootPath + "/STICK", 1);
    // A count the scan would not find, as the folder holds one leftover: if the late answer were
    // applied, 99 would turn into 1.
    m.updateVolume(stick.id(), [](DiskVolume& v) { v.ghostFilesCount = 99; });

    auto gate = std::make_unique<PoolGate>(userInitiatedPool());
    m.toggleGhostPreview(stick);
    m.toggleGhostPreview(stick); // closed before the scan can have answered
    EXPECT_FALSE(m.isLoadingGhostPreview());
    gate->open();
    settle();
    // A dropped answer leaves nothing to wait for, so the scan gets some time to finish and
    // deliver before the checks.
    QThread::msleep(100);
    settle();
    EXPECT_FALSE(m.ghostPreviewVolumeID());
    EXPECT_TRUE(m.ghostPreviewItems().isEmpty());
    EXPECT_EQ(recordWithID(stick.id())->ghostFilesCount, 99) << "its counts go with it";

    // Closed and opened again: only the newest scan answers, so the older one cannot end the
    // loading state while the newer one still runs.
    QList<bool> loading;
    QObject::connect(&m, &DiskMonitorService::isLoadingGhostPreviewChanged, [&] { loading.append(m.isLoadingGhostPreview()); });
    gate = std::make_unique<PoolGate>(userInitiatedPool());
    // Open, close, open: the three calls give true, false, true, and the newest scan's answer adds
    // the last false.
    m.toggleGhostPreview(stick);
    m.toggleGhostPreview(stick);
    m.toggleGhostPreview(stick);
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return !m.isLoadingGhostPreview(); }));
    // Gives the older scan the chance to answer as well before the list is checked.
    settle();
    QThread::msleep(100);
    settle();
    EXPECT_EQ(loading, QList<bool>({true, false, true, false}));
    EXPECT_EQ(m.ghostPreviewItems(), QStringList({".DS_Store"}));
}

TEST_F(DriveToolsVolumeTest, APreviewOfAVolumeWithoutMountPointStaysOpenAndEmpty)
{
    setVolumes({stickAt("STICK")});
    auto& m = start();
    DiskVolume stick = scannedVolume(rootPath + "/STICK");
    stick.mountPoint = std::nullopt;
    // Fills the preview first, so the switch to another volume has to clear the old items.
    m.toggleGhostPreview(*recordWithID("demo-ntfs-t7"));
    m.toggleGhostPreview(stick);
    EXPECT_EQ(m.ghostPreviewVolumeID(), stick.id());
    EXPECT_TRUE(m.ghostPreviewItems().isEmpty());
    EXPECT_FALSE(m.isLoadingGhostPreview());
}

} // namespace
