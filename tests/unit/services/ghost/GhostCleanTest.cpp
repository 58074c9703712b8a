/*
 * Checks removal of leftover files against real temporary folder trees. Most tests build a
 * GhostTree, let the shared service scan or clean its root, then compare counts and byte totals
 * with what is still on disk. A clean runs its own scan first and removes what that scan listed,
 * so limits on the scan also bound the removal. The last test skips the service and calls the
 * removal function directly with an open root descriptor and relative paths.
 */
#include "GhostTree.h"

#include "services/ghost/GhostCleanerService.h"
#include "services/ghost/NoFollowFiles.h"
#include "services/ghost/NoFollowRemoval.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

const GhostCleanerService& service()
{
    return GhostCleanerService::shared();
}

QByteArray contents(const QString& path)
{
    // A file that can't be opened gives a marker text instead of empty bytes, so a lost file can't
    // pass for an empty one in a comparison.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(GhostClean, RemovesLeftoversWithinTheDepthAndKeepsEverythingElse)
{
    GhostTree tree;
    tree.file(QStringLiteral(".Trashes/501/a"), 3000);
    tree.file(QStringLiteral(".Trashes/501/b"), 3000);
    tree.file(QStringLiteral("._dir/.DS_Store"), 7);   // listed, then gone with its folder
    tree.file(QStringLiteral("._dir/holiday.jpg"), 5);
    tree.file(QStringLiteral(".DS_Store"), 100);
    tree.file(QStringLiteral("docs/._a"), 10);
    tree.file(QStringLiteral("docs/report.txt"), 20);
    tree.file(QStringLiteral("a/b/.DS_Store"), 30);    // level 3: below the clean's depth 2
    tree.file(QStringLiteral(".Spotlight-V100/.DS_Store"), 1);

    // The depth is given as 2 to match the clean's default, so the scan lists the same items the
    // clean will work from.
    const auto scanned = service().scanVolume(tree.root(), 2);
    EXPECT_EQ(scanned.count(), 5);
    // .Trashes is measured through its subfolder as 3000 + 3000 = 6000, while ._dir gets the flat
    // 4096. The .DS_Store inside ._dir adds its own 7 bytes, because the walk enters such folders
    // too.
    EXPECT_EQ(scanned.totalBytes, 6000 + 4096 + 7 + 100 + 10);

    const auto cleaned = service().cleanVolume(tree.root());
    // One less than the scan found: ._dir takes its inner .DS_Store along, and that item then
    // counts neither as deleted nor as freed.
    EXPECT_EQ(cleaned.deletedCount, 4);
    // Removed folders count 4096, whatever the scan measured for them.
    EXPECT_EQ(cleaned.freedBytes, 4096 + 4096 + 100 + 10);
    for (const char* gone : {".Trashes", "._dir", ".DS_Store", "docs/._a"})
        EXPECT_FALSE(tree.has(QLatin1String(gone))) << gone;
    for (const char* kept : {"docs/report.txt", "a/b/.DS_Store", ".Spotlight-V100/.DS_Store"})
        EXPECT_TRUE(tree.has(QLatin1String(kept))) << kept;

    // Depth 4 reaches level 3, so a/b/.DS_Store goes now. The copy in .Spotlight-V100 stays out of
    // the count at this depth too, and the repeated call finds nothing left.
    EXPECT_EQ(service().cleanVolume(tree.root(), 4).deletedCount, 1); // now the deeper one
    EXPECT_EQ(service().cleanVolume(tree.root(), 4).deletedCount, 0);
}

TEST(GhostClean, DeadlineAndBudgetSplit)
{
    struct Case { double budget; double scanBudget; };
    // The scan gets half the budget but at least one second: 8.0 gives 4.0, while 1.5 would give
    // 0.75 and is raised to 1.0. Zero point five and negative budgets end at the same minimum.
    const Case cases[] = {{1.5, 1.0}, {3.0, 1.5}, {8.0, 4.0}, {0.5, 1.0}, {-1.0, 1.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(GhostCleanerService::cleanScanBudgetSeconds(c.budget), c.scanBudget) << c.budget;

    // The scan still gets its second, but a deadline already passed removes nothing.
    GhostTree tree;
    tree.file(QStringLiteral(".DS_Store"), 1);
    const auto cleaned = service().cleanVolume(tree.root(), 2, -1.0);
    EXPECT_EQ(cleaned.deletedCount, 0);
    EXPECT_TRUE(tree.has(QStringLiteral(".DS_Store")));
    // The same file goes once the budget is positive, which shows that the deadline alone held it
    // back above.
    EXPECT_EQ(service().cleanVolume(tree.root(), 2, 3.0).deletedCount, 1);

    const auto nothing = service().cleanVolume(tree.path(QStringLiteral("missing")));
    EXPECT_EQ(nothing.deletedCount, 0);
    EXPECT_EQ(nothing.freedBytes, 0);
}

TEST(GhostClean, NamesThatAreNotUtf8AreRemovedToo)
{
    GhostTree tree;
    // The length is given explicitly and counts the slash: seven bytes ending in a lone 0xE9,
    // which is not valid UTF-8. The file is made and checked through raw system calls, since a
    // QString might not carry that byte unchanged.
    const QByteArray path = QFile::encodeName(tree.root()) + QByteArray("/._caf\xe9", 7);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(service().scanVolume(tree.root()).count(), 1);
    EXPECT_EQ(service().cleanVolume(tree.root()).deletedCount, 1);
    EXPECT_NE(::access(path.constData(), F_OK), 0);
}

// Anyone may write a volume: links named like leftovers go as links, and no link is ever
// followed out of the tree, neither by the scan nor by the removal.
TEST(GhostClean, LinksAreRemovedAsLinksAndNeverFollowed)
{
    // Holds everything the links point at. If a link were followed, the scan would list extra
    // items from here or the removal would delete them.
    GhostTree outside;
    outside.file(QStringLiteral("target.txt"), 7);
    outside.file(QStringLiteral("victim/.DS_Store"), 11);
    outside.file(QStringLiteral("victim/._photo"), 12);
    outside.file(QStringLiteral("trash/file"), 13);

    GhostTree tree;
    tree.link(QStringLiteral("._x"), outside.path(QStringLiteral("target.txt")));
    tree.link(QStringLiteral("sub/.DS_Store"), outside.path(QStringLiteral("victim")));
    tree.link(QStringLiteral(".Trashes"), outside.path(QStringLiteral("trash")));
    tree.link(QStringLiteral("shortcut"), outside.path(QStringLiteral("victim"))); // never entered

    const auto scanned = service().scanVolume(tree.root());
    EXPECT_EQ(describe(tree.relative(scanned.fileURLs)), ".Trashes, ._x, sub/.DS_Store");
    // Each link counts as a flat 4096, whatever its target holds; the targets' 7 or 13 bytes must
    // not show up here.
    EXPECT_EQ(scanned.totalBytes, 3 * 4096);

    const auto cleaned = service().cleanVolume(tree.root());
    EXPECT_EQ(cleaned.deletedCount, 3);
    for (const char* gone : {"._x", "sub/.DS_Store", ".Trashes"})
        EXPECT_FALSE(tree.has(QLatin1String(gone))) << gone;
    EXPECT_TRUE(tree.has(QStringLiteral("shortcut")));
    EXPECT_EQ(contents(outside.path(QStringLiteral("target.txt"))), QByteArray(7, 'x'));
    for (const char* kept : {"victim/.DS_Store", "victim/._photo", "trash/file"})
        EXPECT_TRUE(outside.has(QLatin1String(kept))) << kept;
}

TEST(GhostClean, RemovalRefusesPathsThatLeaveTheRoot)
{
    GhostTree outside;
    outside.file(QStringLiteral(".DS_Store"), 1);
    outside.file(QStringLiteral("dir/._a"), 1);
    GhostTree tree;
    tree.file(QStringLiteral("real/.DS_Store"), 1);
    // A folder swapped for a link after the scan must not lead the removal elsewhere.
    tree.link(QStringLiteral("swapped"), outside.root());

    const ghost::UniqueFd root = ghost::openFolder(tree.root());
    ASSERT_TRUE(root.isValid());
    // Refused are paths through a link, with "..", absolute, empty, with an empty or "."
    // component, and one naming nothing. Some would reach an existing file if resolved normally,
    // such as ./real/.DS_Store, so the form of the path alone is enough to refuse it.
    for (const char* refused : {"swapped/.DS_Store", "swapped/dir", "swapped/dir/._a", "../x", "real/../swapped/.DS_Store",
                                "/etc/passwd", "", "real//.DS_Store", "./real/.DS_Store", "real/missing"})
        EXPECT_FALSE(ghost::removeItemBeneath(root.get(), refused)) << refused;
    EXPECT_TRUE(outside.has(QStringLiteral(".DS_Store")));
    EXPECT_TRUE(outside.has(QStringLiteral("dir/._a")));

    // The result carries the freed bytes, the file's own size here, so an empty optional means
    // that nothing was removed.
    EXPECT_EQ(ghost::removeItemBeneath(root.get(), "real/.DS_Store"), std::optional<qint64>(1));
    EXPECT_EQ(ghost::removeItemBeneath(root.get(), "swapped"), std::optional<qint64>(4096)); // the link itself
    EXPECT_TRUE(outside.has(QStringLiteral(".DS_Store")));
}
