#include "ReadWriteEjectRealFixture.h"

// A monitor run by a test sees only the test's own volumes: its eject-all ejects those and
// leaves every other drive of the machine where it is, however the other drive is mounted.
class OtherProgramsVolumesTest : public ReadWriteEjectRealFixture {};

TEST_F(OtherProgramsVolumesTest, EjectAllTakesOnlyTheTestsOwnVolumes)
{
    SKIP_WITHOUT_REAL_DEVICES();
    LoopVolume* own = makeVolume(LoopVolume::Kind::exfat, QStringLiteral("OWN") + suffix.right(4));
    LoopVolume* other = makeVolume(LoopVolume::Kind::exfat, QStringLiteral("OTHER") + suffix.right(4));
    ASSERT_TRUE(own && other);
    other->behaveAsAnotherProgramsVolume();
    const QString ownPath = mountAt(own, QStringLiteral("OWN"));
    // The other program's drive sits where drives are mounted, as a desktop would put it.
    const QString otherPath = platform::volumesFolder() + QStringLiteral("/OTHER-") + suffix;
    foldersToRemove.append(otherPath);
    QString error;
    ASSERT_TRUE(other->mount(otherPath, false, &error)) << error.toStdString();

    startMonitor();
    ASSERT_TRUE(waitUntil([&] { return listedAt(ownPath).has_value(); }));
    // Nothing but the test's own drive is listed, whatever else the machine has mounted.
    for (const DiskVolume& volume : monitor->ejectableVolumes())
        ASSERT_EQ(volume.mountPoint, ownPath) << "another program's drive is not the test's to list";

    finish(monitor->ejectAllExternalVolumes(false));

    EXPECT_TRUE(own->currentMountPoints().isEmpty());
    EXPECT_EQ(other->currentMountPoints(), QStringList{otherPath});
}
