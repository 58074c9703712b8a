/*
 * Checks how the NTFS driver service finds its engine binaries, what it reports about the mount
 * layers of the machine, and which paths it accepts as a writable NTFS volume. The fixture's
 * environment and mount table are filled first and the shared service is asked afterwards, so the
 * answers follow from the values set here. The readiness rule is also tested on a plain record,
 * without the fixture or the service.
 */
#include "support/QStringPrinting.h"
#include "NTFSDriverFixture.h"

#include "services/ntfs/NTFSDriverService.h"

#include <gtest/gtest.h>

using EngineEnvironment = NTFSDriverFixture;

// Most cases offer several copies at once, so the copy that comes back shows the order. With
// /usr/bin/ntfs-3g and /usr/local/sbin/ntfs-3g both present the second is returned: even the sbin
// folder of /usr/local goes ahead of /usr/bin.
TEST_F(EngineEnvironment, BinariesAreLookedUpInTheResourcesFirstThenTheSystemFolders)
{
    struct Case {
        const char* what;
        std::optional<QString> resources;
        QSet<QString> executables;
        std::optional<QString> found;
    };
    const QString res = QStringLiteral("/opt/brindleaf/share/brindleaf");
    const Case cases[] = {
        {"engine folder of the resources wins", res,
         {res + "/ntfs-engine/bin/ntfs-3g", res + "/bin/ntfs-3g", "/usr/bin/ntfs-3g"}, res + "/ntfs-engine/bin/ntfs-3g"},
        {"then the resources' bin", res, {res + "/bin/ntfs-3g", "/usr/local/bin/ntfs-3g"}, res + "/bin/ntfs-3g"},
        {"/usr/local before /usr", std::nullopt, {"/usr/bin/ntfs-3g", "/usr/local/sbin/ntfs-3g"}, "/usr/local/sbin/ntfs-3g"},
        {"/usr/sbin before /bin and /sbin", std::nullopt, {"/sbin/ntfs-3g", "/bin/ntfs-3g", "/usr/sbin/ntfs-3g"}, "/usr/sbin/ntfs-3g"},
        {"/sbin last", std::nullopt, {"/sbin/ntfs-3g"}, "/sbin/ntfs-3g"},
        {"no resource folder: its candidates are not asked", std::nullopt, {res + "/bin/ntfs-3g"}, std::nullopt},
        {"other folders never count", std::nullopt, {"/opt/homebrew/bin/ntfs-3g", "/home/u/bin/ntfs-3g"}, std::nullopt},
    };
    // Both setters run in each pass because the environment keeps its values; a resource folder
    // left over from the case before would add candidates. The service is one shared object, so a
    // lookup result remembered from an earlier pass would fail the next case.
    for (const auto& c : cases) {
        environment->setResourceFolder(c.resources);
        environment->setExecutables(c.executables);
        EXPECT_EQ(NTFSDriverService::shared().locateBinary(QStringLiteral("ntfs-3g")), c.found) << c.what;
    }
}

TEST_F(EngineEnvironment, InspectionReportsTheLayersAndThePaths)
{
    environment->setResourceFolder(std::nullopt);
    environment->setExecutables({"/usr/bin/ntfs-3g", "/usr/bin/ntfsfix"});
    environment->setHasFuseDevice(true);
    environment->setHasKernelNTFSDriver(false);
    const auto found = NTFSDriverService::shared().inspectEnvironment();
    // The FUSE device is reported as hasMacFUSE and the kernel's NTFS driver as hasFSKitSupport. A
    // binary that was not found is an empty optional, not an empty path.
    EXPECT_EQ(found, (NTFSDriverEnvironment{.hasFSKitSupport = false,
                                            .hasMacFUSE = true,
                                            .ntfs3gPath = QStringLiteral("/usr/bin/ntfs-3g"),
                                            .ntfsfixPath = QStringLiteral("/usr/bin/ntfsfix"),
                                            .goNfsv4Path = std::nullopt}));
    EXPECT_TRUE(found.isDirectDriverReady());

    environment->setExecutables({"/usr/local/bin/go-nfsv4"});
    environment->setHasFuseDevice(false);
    environment->setHasKernelNTFSDriver(true);
    // go-nfsv4 is found and the kernel has a driver, yet the direct driver is not ready, because
    // ntfs-3g itself is missing.
    const auto bare = NTFSDriverService::shared().inspectEnvironment();
    EXPECT_TRUE(bare.hasFSKitSupport);
    EXPECT_FALSE(bare.hasMacFUSE);
    EXPECT_EQ(bare.goNfsv4Path, QStringLiteral("/usr/local/bin/go-nfsv4"));
    EXPECT_FALSE(bare.isDirectDriverReady());
}

TEST(NTFSDriverEnvironmentRecord, DirectDriverNeedsTheEngineAndALayer)
{
    struct Case {
        bool ntfs3g, goNfsv4, fuse, ready;
    };
    // Ready means ntfs-3g together with at least one of go-nfsv4 and FUSE. The third row has the
    // engine but no layer, the fourth has both layers but no engine, and both are refused.
    const Case cases[] = {
        {true, false, true, true}, {true, true, false, true}, {true, false, false, false},
        {false, true, true, false}, {true, true, true, true},
    };
    for (const auto& c : cases) {
        NTFSDriverEnvironment e{.hasMacFUSE = c.fuse};
        if (c.ntfs3g)
            e.ntfs3gPath = QStringLiteral("/usr/bin/ntfs-3g");
        if (c.goNfsv4)
            e.goNfsv4Path = QStringLiteral("/usr/bin/go-nfsv4");
        EXPECT_EQ(e.isDirectDriverReady(), c.ready) << c.ntfs3g << c.goNfsv4 << c.fuse;
    }
}

TEST_F(EngineEnvironment, OnlyTheVolumesOwnWritableMountCounts)
{
    addMount(QStringLiteral("tmpfs"), QStringLiteral("/tmp"), false, QStringLiteral("tmpfs"));
    addMount(QStringLiteral("/dev/vda2"), QStringLiteral("/home"), false, QStringLiteral("ext4"));
    addMount(QStringLiteral("/dev/vda3"), QStringLiteral("/boot"), false, QStringLiteral("ext4"));
    addMount(QStringLiteral("/dev/sdb1"), QStringLiteral("/media/u/RW"), false);
    addMount(QStringLiteral("/dev/sdc1"), QStringLiteral("/media/u/RO"), true);
    addMount(QStringLiteral("127.0.0.1:/NTFS"), QStringLiteral("/tmp/BrindleafVolumes/NFS"), true, QStringLiteral("nfs"));
    addMount(QStringLiteral("fuse-t:/Disk"), QStringLiteral("/media/u/FuseT"), true, QStringLiteral("nfs"));
    // These paths have writable statistics but no mount of their own. The answer therefore has to
    // come from the mount that holds the path: /media/u/RW/inner passes through /media/u/RW, while
    // / and /media/u/NotMounted lie on no NTFS mount and fail.
    mountTable->setStats(QStringLiteral("/"), platform::FileSystemStats{.totalBytes = 1, .readOnly = false});
    mountTable->setStats(QStringLiteral("/media/u/RW/inner"), platform::FileSystemStats{.totalBytes = 1, .readOnly = false});
    mountTable->setStats(QStringLiteral("/media/u/NotMounted"), platform::FileSystemStats{.totalBytes = 1, .readOnly = false});

    struct Case {
        const char* path;
        bool writable;
    };
    const Case cases[] = {
        {"/", false},
        {"/tmp", false},
        {"/home", false},
        {"/boot", false},
        {"/media/u/NotMounted", false},    // a folder on the system volume, writable as it is
        {"/media/u/RW", true},
        {"/media/u/RW/inner", true},
        {"/media/u/RO", false},
        {"/tmp/BrindleafVolumes/NFS", true}, // loopback NFS engine mount, whatever its flags
        {"/media/u/FuseT", true},
        {"/media/u/Gone", false},          // the file system cannot be asked
    };
    // /tmp is refused while /tmp/BrindleafVolumes/NFS below it is accepted, so the innermost mount
    // must decide, not the first one whose path fits.
    for (const auto& c : cases)
        EXPECT_EQ(NTFSDriverService::shared().isMountPointTrulyWritable(QLatin1String(c.path)), c.writable) << c.path;
}
