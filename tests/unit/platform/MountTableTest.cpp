/*
 * Checks how a path is matched to its mount, first on a hand-filled table and then on the running
 * system's own.
 */
#include "platform/fake/FakeMountTable.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(MountTable, EntryContainingPicksTheDeepestTopmostMount)
{
    platform::FakeMountTable table;
    table.setEntries({
        {.id = 1, .source = QStringLiteral("/dev/vda1"), .mountPoint = QStringLiteral("/")},
        {.id = 2, .source = QStringLiteral("/dev/sdb1"), .mountPoint = QStringLiteral("/media/u/USB")},
        {.id = 3, .source = QStringLiteral("/dev/sdc1"), .mountPoint = QStringLiteral("/media/u/USB1")},
        {.id = 4, .source = QStringLiteral("/dev/sdd1"), .mountPoint = QStringLiteral("/media/u/USB")}, // on top
    });
    struct Case { const char* path; int id; };
    // USB2 has no mount of its own and falls back to the root, entry 1. The path with ".."
    // resolves to /media/u/USB1/x before matching, hence entry 3.
    const Case cases[] = {
        {"/media/u/USB", 4},
        {"/media/u/USB/dir/file", 4},
        {"/media/u/USB1/file", 3},   // a sibling with a longer name is not inside USB
        {"/media/u/USB2", 1},
        {"/media/u/USB/../USB1/x", 3},
        {"/", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.entryContaining(QLatin1String(c.path))->id, c.id) << c.path;
    EXPECT_EQ(table.entryAt(QStringLiteral("/media/u/USB"))->id, 4);
    // entryAt wants an exact mount point; lying below the root is not enough.
    EXPECT_FALSE(table.entryAt(QStringLiteral("/media/u")));
}

TEST(MountTable, SystemTableListsRootWithItsType)
{
    // Depends on the machine, so only facts any Linux system should meet are checked.
    const auto table = platform::MountTable::shared();
    const auto root = table->entryContaining(QDir::rootPath());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->mountPoint, QStringLiteral("/"));
    EXPECT_FALSE(root->fileSystemType.isEmpty());
    const auto stats = table->stats(QStringLiteral("/"));
    ASSERT_TRUE(stats);
    EXPECT_GT(stats->totalBytes, 0);
    EXPECT_FALSE(table->stats(QStringLiteral("/no/such/path")));
}
