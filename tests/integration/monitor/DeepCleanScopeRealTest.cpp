#include "ReadWriteEjectRealFixture.h"

#include "monitor/DeepCleanScope.h"
#include "services/ghost/GhostCleanerService.h"

// The deep clean checks the chosen folder and cleans through the folder it checked: a racer
// that swaps the folder for a link to an outside folder in between reaches nothing outside.
class DeepCleanScopeRealTest : public ReadWriteEjectRealFixture {};

TEST_F(DeepCleanScopeRealTest, AFolderSwappedForALinkAfterTheCheckLeadsTheCleanNowhere)
{
    SKIP_WITHOUT_REAL_DEVICES();
    LoopVolume* stick = makeVolume(LoopVolume::Kind::ntfs, QStringLiteral("SWAP")); // ntfs-3g keeps links
    ASSERT_TRUE(stick);
    const QString mountPoint = mountAt(stick, QStringLiteral("SWAP"));
    ASSERT_TRUE(QDir().mkpath(mountPoint + "/Work"));
    ASSERT_TRUE(writeFile(mountPoint + "/Work/._draft.txt", "x"));
    const QString outside = work.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(writeFile(outside + "/.DS_Store", "someone else's"));

    const auto folder = openDeepCleanFolder(mountPoint + "/Work", mountPoint);
    ASSERT_TRUE(folder && folder->isValid());
    // The swap, after the check and before the clean.
    ASSERT_TRUE(QDir().rename(mountPoint + "/Work", mountPoint + "/Moved"));
    ASSERT_TRUE(QFile::link(outside, mountPoint + "/Work"));
    ASSERT_TRUE(QFileInfo::exists(mountPoint + "/Work/.DS_Store")) << "the path of the check now leads outside";

    const auto cleaned = GhostCleanerService::shared().cleanFolder(folder->get(), 6, 8.0);

    EXPECT_EQ(cleaned.deletedCount, 1);
    EXPECT_FALSE(QFileInfo::exists(mountPoint + "/Moved/._draft.txt")) << "the checked folder was cleaned";
    EXPECT_TRUE(QFileInfo::exists(outside + "/.DS_Store")) << "the clean reached outside the volume";

    // A folder that leads out of the volume is refused before anything is opened.
    QFile::remove(mountPoint + "/Work");
    const QString link = work.filePath(QStringLiteral("link-into-outside"));
    ASSERT_TRUE(QFile::link(outside, link));
    EXPECT_FALSE(openDeepCleanFolder(link, mountPoint));
    EXPECT_FALSE(openDeepCleanFolder(outside, mountPoint));
}
