/*
 * Exercises VolumeCatalogue on hand-made records, without any scan: which entry becomes the
 * selection, how scanned and demo volumes combine into the shown list, which record an update
 * reaches, and when a device recorded for a mount path is dropped. The tests that need state build
 * their own catalogue, so they do not depend on one another's order.
 */
#include "monitor/VolumeCatalogue.h"

#include "support/QStringPrinting.h"

#include <gtest/gtest.h>

namespace {

// One string fills id, bsdName and name, so a record that no update has touched still has a name
// equal to its id.
DiskVolume volume(const QString& id, bool external, bool demo = false)
{
    return DiskVolume({.id = id, .bsdName = id, .name = id, .isExternal = external, .isDemo = demo});
}

// Keeps order and duplicates, since the list comparisons below check both.
QStringList ids(const QList<DiskVolume>& volumes)
{
    QStringList list;
    for (const auto& v : volumes)
        list.append(v.id());
    return list;
}

TEST(VolumeCatalogue, TheSelectionStaysWhileListedElseFallsToTheFirstExternalThenTheFirstEntry)
{
    const QList<DiskVolume> mixed{volume("int", false), volume("ext", true), volume("ext2", true)};
    const QList<DiskVolume> internalOnly{volume("int", false), volume("int2", false)};
    const struct {
        const char* name;
        QList<DiskVolume> shown;
        std::optional<QString> current;
        std::optional<QString> expected;
    } cases[] = {
        {"listed selection stays", mixed, "ext2", "ext2"},
        {"listed internal selection stays", mixed, "int", "int"},
        {"gone selection moves to the first external", mixed, "gone", "ext"},
        {"no selection takes the first external", mixed, std::nullopt, "ext"},
        {"without external entries the first entry", internalOnly, "gone", "int"},
        {"an empty list selects nothing", {}, "gone", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VolumeCatalogue::selectionFor(c.shown, c.current), c.expected) << c.name;
}

TEST(VolumeCatalogue, ShownListAndUpdatesTakeTheDemoSetFirst)
{
    VolumeCatalogue catalogue;
    // The internal volume goes in first, so the expected lists prove that external entries are
    // moved ahead of it. The id "same" is in both sets, which shows that equal ids are listed
    // twice and not merged.
    catalogue.setPhysicalVolumes({volume("int", false), volume("ext", true), volume("same", true)});
    catalogue.setDemoVolumes({volume("demo", true, true), volume("same", true, true)});

    EXPECT_EQ(ids(catalogue.shownVolumes(false)), QStringList({"ext", "same", "int"}));
    EXPECT_EQ(ids(catalogue.shownVolumes(true)), QStringList({"ext", "same", "demo", "same", "int"}));

    // The first record with the id, demo set before the scan list; the demo set counts even
    // while it is not shown.
    EXPECT_TRUE(catalogue.update("same", [](DiskVolume& v) { v.name = "changed"; }));
    EXPECT_EQ(catalogue.demoVolumes()[1].name, "changed");
    // The scanned record with the same id keeps its name: one update call changes the demo record
    // alone.
    EXPECT_EQ(catalogue.physicalVolumes()[2].name, "same");
    EXPECT_FALSE(catalogue.update("nobody", [](DiskVolume& v) { v.name = "changed"; }));
}

TEST(VolumeCatalogue, NTFSDevicesLeaveWithTheirMountPath)
{
    VolumeCatalogue catalogue;
    catalogue.recordNTFSDevice("/media/a", "sdb1");
    catalogue.recordNTFSDevice("/media/b", "sdc1");
    catalogue.recordNTFSDevice("/media/a", "sdd1"); // a later mount at the same path replaces it
    // This drops /media/b, which is not among the given paths, and adds nothing for /media/other,
    // which has no recorded device.
    catalogue.keepNTFSDevicesMountedAt({"/media/a", "/media/other"});
    EXPECT_EQ(catalogue.customNTFSBSDByMountPath(), (QHash<QString, QString>{{"/media/a", "sdd1"}}));
    catalogue.forgetNTFSDevice("/media/a");
    EXPECT_TRUE(catalogue.customNTFSBSDByMountPath().isEmpty());
}

} // namespace
