/*
 * Exercises the per-folder grants of SandboxBookmarkService against a scripted folder picker and
 * recorded defaults. A test sets the folder the picker will return, calls ensureAccess or
 * hasAccess on the shared service, then compares what the picker was asked with what was stored.
 * The store maps a mount path to the encoded path of the folder the user chose. The service is one
 * object for the whole process, so it is reset around each test; a reset in the middle of a test
 * stands for a new launch that has only the stored grants to go by.
 */
#include "services/bookmarks/SandboxBookmarkService.h"

#include "platform/fake/ScriptedFolderPicker.h"
#include "support/PlatformFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Written out literally, so a service that stored its grants under another key would leave
// storedGrants() empty and fail these tests.
const QString kKey = QStringLiteral("bf.securityScopedBookmarks.v1");

} // namespace

class SandboxBookmarkTest : public PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        // A fatal failure in SetUp skips the test body, so no test runs with paths built from an
        // unusable directory.
        ASSERT_TRUE(root.isValid());
        picker = std::make_shared<platform::ScriptedFolderPicker>();
        platform::FolderPicker::install(picker);
        // Grants used by an earlier test in the same process would otherwise still be held by the
        // shared service.
        SandboxBookmarkService::resetSharedForTesting();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the service is reset before the base fixture is torn down.
        SandboxBookmarkService::resetSharedForTesting();
        PlatformFixture::TearDown();
    }

    // Makes a real folder under the temporary root to serve as a mount point. A folder that
    // already exists is kept, so a test may ask for the same name in every round of a loop.
    QString folder(const QString& name)
    {
        const QString path = root.filePath(name);
        QDir().mkpath(path);
        return path;
    }
    // Id, device name and volume name are the same for all volumes made here, so only the mount
    // path and the demo flag can make the service treat two of them differently. The quotes in the
    // name turn up again in the expected dialog titles.
    DiskVolume volumeAt(std::optional<QString> mountPoint, bool demo = false)
    {
        return DiskVolume({.id = QStringLiteral("v"), .bsdName = QStringLiteral("sdb1"), .name = QStringLiteral("Travel \"SSD\""),
                           .fileSystem = FileSystemFormat::exfat, .mountPoint = std::move(mountPoint), .totalBytes = 10,
                           .isExternal = true, .mountState = VolumeMountState::mountedReadWrite, .isDemo = demo});
    }
    // toMap() gives an empty map for an absent value and for one that is not a map. An empty
    // result therefore does not prove that nothing was written; tests that need this look at
    // defaults->writes().
    QVariantMap storedGrants() const { return defaults->values().value(kKey).toMap(); }
    // A later launch: the grants used in this process are forgotten, the stored ones stay.
    SandboxBookmarkService& relaunch()
    {
        SandboxBookmarkService::resetSharedForTesting();
        return SandboxBookmarkService::shared();
    }

    // GoogleTest builds a new fixture object for each test, so no folder is shared between tests,
    // and the directory goes away with the object.
    QTemporaryDir root;
    // Kept after installing so that tests can script it and read its requests. While `answer` is
    // unset, the dialog acts as cancelled.
    std::shared_ptr<platform::ScriptedFolderPicker> picker;
};

TEST_F(SandboxBookmarkTest, DirectEditionAndDemoVolumesNeedNoGrant)
{
    auto& service = SandboxBookmarkService::shared();
    EXPECT_TRUE(service.ensureAccess(volumeAt(folder(QStringLiteral("a"))), DistributionTrack::direct, AppLanguage::english));
    EXPECT_TRUE(service.ensureAccess(volumeAt(std::nullopt), DistributionTrack::direct, AppLanguage::english));
    EXPECT_TRUE(service.ensureAccess(volumeAt(QStringLiteral("/Volumes/Demo"), true), DistributionTrack::appStore,
                                     AppLanguage::english));
    // The direct edition answers without regard to the path, which this test never creates.
    EXPECT_TRUE(service.hasAccess(QStringLiteral("/nowhere"), DistributionTrack::direct));
    EXPECT_TRUE(picker->requests.isEmpty());
    EXPECT_TRUE(defaults->writes().isEmpty());
}

TEST_F(SandboxBookmarkTest, StoreEditionRefusesAVolumeWithoutMountPoint)
{
    // Without a mount path there is neither a folder to suggest nor a key to store a grant under,
    // so the refusal comes without a dialog.
    EXPECT_FALSE(SandboxBookmarkService::shared().ensureAccess(volumeAt(std::nullopt), DistributionTrack::appStore,
                                                               AppLanguage::english));
    EXPECT_TRUE(picker->requests.isEmpty());
}

TEST_F(SandboxBookmarkTest, FirstUseAsksOnceAndLaterLaunchesUseTheStoredGrant)
{
    const QString mount = folder(QStringLiteral("TravelSSD"));
    picker->answer = mount;
    auto& service = SandboxBookmarkService::shared();

    EXPECT_TRUE(service.ensureAccess(volumeAt(mount), DistributionTrack::appStore, AppLanguage::english));
    ASSERT_EQ(picker->requests.size(), 1);
    EXPECT_EQ(picker->requests.first().startFolder, mount);
    // The key is the mount path and the value is the chosen folder as bytes in the file name
    // encoding. Both name the same folder here; EachMountPathKeepsItsOwnGrant has a case where
    // they differ.
    EXPECT_EQ(storedGrants(), (QVariantMap{{mount, QFile::encodeName(mount)}}));

    auto& later = relaunch();
    // The grants of the process are gone after relaunch(), so a true answer can only come from the
    // stored bytes.
    EXPECT_TRUE(later.hasAccess(mount, DistributionTrack::appStore));
    EXPECT_TRUE(later.ensureAccess(volumeAt(mount), DistributionTrack::appStore, AppLanguage::english));
    EXPECT_EQ(picker->requests.size(), 1); // not asked again
}

TEST_F(SandboxBookmarkTest, DialogTextsFollowTheLanguage)
{
    struct Case {
        AppLanguage lang;
        QString title;
        QString message;
        QString prompt;
    };
    const Case cases[] = {
        {AppLanguage::english, QStringLiteral("Grant One-Time Access to \"Travel \"SSD\"\""),
         QStringLiteral("To comply with Mac App Store Sandbox security, click 'Allow Access' below. Brindleaf will "
                        "remember this drive permanently for automatic cleanup."),
         QStringLiteral("Allow Access")},
        {AppLanguage::zhHant, QStringLiteral("首次授權存取「Travel \"SSD\"」"),
         QStringLiteral("為符合 Mac App Store 安全沙盒規範，請直接點擊右下角「允許存取」，Brindleaf 即可永久記住此硬碟並自動清理隱藏垃圾檔。"),
         QStringLiteral("允許存取此硬碟")},
    };
    // Both rounds use the same folder, which works only because the picker has no answer: a grant
    // from the first round would let the second call succeed without a dialog, and no request
    // would be recorded.
    for (const Case& c : cases) {
        picker->requests.clear();
        SandboxBookmarkService::shared().ensureAccess(volumeAt(folder(QStringLiteral("m"))), DistributionTrack::appStore, c.lang);
        ASSERT_EQ(picker->requests.size(), 1);
        EXPECT_EQ(picker->requests.first().title, c.title);
        EXPECT_EQ(picker->requests.first().message, c.message);
        EXPECT_EQ(picker->requests.first().prompt, c.prompt);
    }
}

TEST_F(SandboxBookmarkTest, CancelledDialogRefusesAndStoresNothing)
{
    const QString mount = folder(QStringLiteral("m"));
    auto& service = SandboxBookmarkService::shared();

    EXPECT_FALSE(service.ensureAccess(volumeAt(mount), DistributionTrack::appStore, AppLanguage::english));
    EXPECT_FALSE(service.hasAccess(mount, DistributionTrack::appStore));
    // Stricter than an empty storedGrants(): a cancelled dialog must not even write an empty map.
    EXPECT_TRUE(defaults->writes().isEmpty());
}

TEST_F(SandboxBookmarkTest, GrantThatNoLongerNamesAFolderIsAskedForAgain)
{
    const QString mount = folder(QStringLiteral("m"));
    const QString gone = root.filePath(QStringLiteral("moved-away"));
    const QString nowAFile = root.filePath(QStringLiteral("file"));
    QFile file(nowAFile);
    // Opening for writing creates the file, which is all that is needed for a path that exists but
    // is not a folder.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));

    // Three kinds of useless grant: a path that does not exist, a path to a regular file and a
    // relative path. Each is stored under the correct mount path, so only the value can be the
    // reason for the refusal.
    for (const QString& stale : {gone, nowAFile, QStringLiteral("relative/path")}) {
        SCOPED_TRACE(stale.toStdString());
        installPlatform({{kKey, QVariantMap{{mount, QFile::encodeName(stale)}}}});
        // Needed in each round, because the grant obtained in the round before is for the same
        // mount and would still count in this process.
        auto& service = relaunch();
        picker->requests.clear();
        picker->answer = mount;

        EXPECT_FALSE(service.hasAccess(mount, DistributionTrack::appStore));
        EXPECT_TRUE(service.ensureAccess(volumeAt(mount), DistributionTrack::appStore, AppLanguage::english));
        EXPECT_EQ(picker->requests.size(), 1);
        EXPECT_EQ(storedGrants(), (QVariantMap{{mount, QFile::encodeName(mount)}})); // renewed in place
    }
}

TEST_F(SandboxBookmarkTest, UnreadableStoreCountsAsNoGrantsAndIsReplacedByTheFirstGrant)
{
    const QString mount = folder(QStringLiteral("m"));
    // The first two values are not maps at all. The third is a map with the right key whose entry
    // is text instead of bytes, so the type of the entry has to be checked as well.
    for (const QVariant& junk : {QVariant(QStringLiteral("garbage")), QVariant(QVariantList{1, 2}),
                                 QVariant(QVariantMap{{mount, QStringLiteral("a text, not bytes")}})}) {
        installPlatform({{kKey, junk}});
        auto& service = relaunch();
        picker->requests.clear();
        picker->answer = mount;

        EXPECT_FALSE(service.hasAccess(mount, DistributionTrack::appStore));
        EXPECT_TRUE(service.ensureAccess(volumeAt(mount), DistributionTrack::appStore, AppLanguage::english));
        EXPECT_EQ(picker->requests.size(), 1);
        EXPECT_EQ(storedGrants(), (QVariantMap{{mount, QFile::encodeName(mount)}}));
    }
}

TEST_F(SandboxBookmarkTest, EachMountPathKeepsItsOwnGrant)
{
    const QString first = folder(QStringLiteral("first"));
    const QString second = folder(QStringLiteral("second"));
    // macOS adds a number like this when the plain mount name is already taken.
    const QString remounted = folder(QStringLiteral("first 1"));
    auto& service = SandboxBookmarkService::shared();

    picker->answer = first;
    service.ensureAccess(volumeAt(first), DistributionTrack::appStore, AppLanguage::english);
    // The user may pick another folder than the suggested one; it is kept as chosen.
    picker->answer = root.path();
    service.ensureAccess(volumeAt(second), DistributionTrack::appStore, AppLanguage::english);
    // The key follows the volume and the value follows the user's choice: `second` is stored with
    // the root folder, not with itself.
    EXPECT_EQ(storedGrants(), (QVariantMap{{first, QFile::encodeName(first)}, {second, QFile::encodeName(root.path())}}));

    picker->answer = remounted;
    // hasAccess only reports. An answer is ready, yet it must not open the dialog; the 3 requests
    // counted below belong to the three ensureAccess calls.
    EXPECT_FALSE(service.hasAccess(remounted, DistributionTrack::appStore));
    service.ensureAccess(volumeAt(remounted), DistributionTrack::appStore, AppLanguage::english);
    EXPECT_EQ(picker->requests.size(), 3); // the same drive at a new path is asked for again
    EXPECT_EQ(storedGrants().size(), 3);
}

TEST_F(SandboxBookmarkTest, AccessStartedInThisProcessOutlivesItsFolder)
{
    const QString mount = folder(QStringLiteral("m"));
    picker->answer = mount;
    auto& service = SandboxBookmarkService::shared();
    ASSERT_TRUE(service.ensureAccess(volumeAt(mount), DistributionTrack::appStore, AppLanguage::english));
    ASSERT_TRUE(QDir(mount).removeRecursively());

    // Within the process, the access already started is enough and the missing folder does not
    // matter. After a relaunch the stored path has to name an existing folder again, so the same
    // question gets the opposite answer.
    EXPECT_TRUE(service.hasAccess(mount, DistributionTrack::appStore));
    EXPECT_FALSE(relaunch().hasAccess(mount, DistributionTrack::appStore));
}
