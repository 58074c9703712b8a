/*
 * Checks what the leftover scan finds, in which order, how it sizes the items and where its limits
 * stop it. Most tests build a GhostTree and compare the service's result with expected paths,
 * counts or bytes; the ones on entry counting call the walk itself on an open root descriptor. A
 * plain recursive walk serves as the reference for the real one, which may list folders ahead.
 * Results hold the root folders first, then the walk's items.
 */
#include "GhostTree.h"

#include "services/ghost/GhostCleanerService.h"
#include "services/ghost/NoFollowFiles.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// The walk as one thread does it, entry by entry in listing order, without a deadline: what
// the walk must find, in the same order, whichever folders its helpers list first.
struct OneThreadWalk {
    int maxDepth;
    qint64 maxVisited;
    // Shared by all recursion levels, like ended, so the limit applies to the whole tree and not
    // to each folder.
    qint64 visited = 0;
    bool ended = false;
    std::vector<std::string> items;

    void walk(const std::string& folder, const std::string& relative, int level)
    {
        DIR* listing = ::opendir(folder.c_str());
        ASSERT_NE(listing, nullptr) << folder;
        // After the limit is hit the loop keeps reading but skips every entry, so each open
        // listing still reaches its closedir while the recursion unwinds.
        while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            if (ended || name == "." || name == "..")
                continue;
            // Counting comes before the depth and root folder checks, so skipped entries use up
            // the limit too. The entry that goes over is taken back: with a limit of 13, the 14th
            // sets ended and visited stays 13.
            if (++visited > maxVisited) {
                --visited;
                ended = true;
                continue;
            }
            // Entries one level too deep have been counted by now but are neither collected nor
            // entered.
            if (level > maxDepth)
                continue;
            // Only at the root are these names left out, as the real walk does not enter them
            // there. Deeper down they are ordinary folders.
            if (level == 1 && (name == ".Trashes" || name == ".fseventsd" || name == ".TemporaryItems" ||
                               name == ".Spotlight-V100"))
                continue;
            struct stat info {};
            // lstat describes a link itself, so a link to a folder is not a folder here and is
            // never entered.
            const bool isFolder = ::lstat((folder + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
            const std::string path = relative.empty() ? name : relative + "/" + name;
            // The size check rules out the bare "._", which has nothing after the prefix. A
            // matching folder is added before its contents, so parents come ahead of their
            // children.
            if (name == ".DS_Store" || name == ".apdisk" || (name.size() > 2 && name.compare(0, 2, "._") == 0))
                items.push_back(path);
            if (isFolder)
                walk(folder + "/" + name, path, level + 1);
        }
        ::closedir(listing);
    }
};

const GhostCleanerService& service()
{
    return GhostCleanerService::shared();
}

} // namespace

TEST(GhostScan, WhichNamesCountAtWhichDepth)
{
    struct Entry {
        const char* path;
        bool isFolder;
        bool found; // by a scan with the default limits (depth 4)
    };
    // The order matters for building the tree: a folder entry comes before the files inside it.
    // Paths ending in a plain name also create their parent folders on the way.
    const Entry entries[] = {
        {"._", false, false},                         // "._" alone is not a companion file
        {"._a", false, true},                         // one character after "._" is enough
        {".DS_Store", false, true},
        {".apdisk", false, true},
        {"DS_Store", false, false},
        {".DS_Store.bak", false, false},
        {".apdisk2", false, false},
        {"a._b", false, false},
        {"_.x", false, false},
        {".Trashes", true, true},                     // root folder: the root pass takes it...
        {".Trashes/._inner", false, false},           // ...and the walk does not enter it
        {".TemporaryItems", false, true},             // files and folders alike
        {".Spotlight-V100", true, false},             // neither taken nor entered
        {".Spotlight-V100/Store/.DS_Store", false, false},
        {"docs/.Trashes", true, false},               // only the root's count
        {"docs/.Trashes/._x", false, true},
        {"docs/.Spotlight-V100/.DS_Store", false, true},
        {"docs/report.txt", false, false},
        {"._folder", true, true},                     // a folder named like a companion file
        {"._folder/.DS_Store", false, true},          // is still entered
        {"a/b/c/.DS_Store", false, true},             // level 4
        {"a/b/c/._deep", true, true},
        {"a/b/c/._deep/._x", false, false},           // level 5
        {"a/b/c/d/.DS_Store", false, false},
    };
    GhostTree tree;
    QSet<QString> expected;
    for (const auto& e : entries) {
        const QString path = QLatin1String(e.path);
        e.isFolder ? tree.folder(path) : tree.file(path, 1);
        if (e.found)
            expected.insert(path);
    }

    const auto result = service().scanVolume(tree.root());
    EXPECT_EQ(describe(tree.relative(result.fileURLs)), describe(expected));
    // The set comparison above would hide an item reported twice; the count would not.
    EXPECT_EQ(result.count(), expected.size());
    // The root folders come first, before anything the walk met.
    EXPECT_EQ(describe(tree.relative(result.fileURLs.mid(0, 2))), ".TemporaryItems, .Trashes");
}

TEST(GhostScan, MaximumDepthCutsTheWalk)
{
    // One ".DS_Store" on each of six levels.
    GhostTree tree;
    // Starts empty and grows by one folder per round, so round 3 writes d1/d2/.DS_Store, which is
    // on level 3.
    QString folder;
    for (int level = 1; level <= 6; ++level) {
        tree.file(folder + QStringLiteral(".DS_Store"));
        folder += QStringLiteral("d%1/").arg(level);
    }
    // A depth of 0 finds nothing, even at the root, and one beyond the tree, such as 9, finds just
    // the six that exist.
    for (int maxDepth : {0, 1, 2, 4, 6, 9})
        EXPECT_EQ(service().scanVolume(tree.root(), maxDepth).count(), std::min(maxDepth, 6)) << maxDepth;
}

TEST(GhostScan, SizesOfTheItems)
{
    struct Case {
        const char* what;
        std::function<void(const GhostTree&)> make;
        qint64 totalBytes;
    };
    // Each tree holds exactly one item, so the total is that item's size. Files count their real
    // length, links and matching folders 4096. Root folders count the sum of the files measured
    // inside, but at least 4096: three files of 10 bytes give 4096, while 3000 + 2000 gives 5000.
    const Case cases[] = {
        {"zero-length .DS_Store", [](const GhostTree& t) { t.file(QStringLiteral(".DS_Store"), 0); }, 0},
        {"companion file", [](const GhostTree& t) { t.file(QStringLiteral("x/._a"), 10); }, 10},
        {"companion folder", [](const GhostTree& t) { t.file(QStringLiteral("._dir/big"), 100000); }, 4096},
        {"link named like a leftover", [](const GhostTree& t) { t.link(QStringLiteral("._l"), QStringLiteral("/etc/passwd")); }, 4096},
        {"empty root folder", [](const GhostTree& t) { t.folder(QStringLiteral(".Trashes")); }, 4096},
        {"root folder of tiny files",
         [](const GhostTree& t) {
             for (int i = 0; i < 3; ++i)
                 t.file(QStringLiteral(".fseventsd/%1").arg(i), 10);
         },
         4096},
        {"root folder measured through a subfolder",
         [](const GhostTree& t) {
             t.file(QStringLiteral(".Trashes/501/a"), 3000);
             t.file(QStringLiteral(".Trashes/501/b"), 2000);
         },
         5000},
        {"root folder measured on its first 300 entries",
         [](const GhostTree& t) {
             // Ten files more than are measured: 300 times 100 bytes gives 30000 and not 31000.
             // Equal sizes make the result independent of the listing order.
             for (int i = 0; i < 310; ++i)
                 t.file(QStringLiteral(".TemporaryItems/%1").arg(i), 100);
         },
         30000},
        {"root file", [](const GhostTree& t) { t.file(QStringLiteral(".Trashes"), 50000); }, 4096},
    };
    for (const auto& c : cases) {
        GhostTree tree;
        c.make(tree);
        const auto result = service().scanVolume(tree.root());
        EXPECT_EQ(result.totalBytes, c.totalBytes) << c.what;
        EXPECT_EQ(result.count(), 1) << c.what;
    }
}

TEST(GhostScan, EntryLimitCountsFoldersAndEntriesBelowTheDepth)
{
    GhostTree tree;
    for (int i = 0; i < 50; ++i)
        tree.file(QStringLiteral("a/b/._%1").arg(i));
    // "a" and "b" are visited before the 50 files below them.
    EXPECT_EQ(service().scanVolume(tree.root(), 4, 3.0, 12).count(), 10);
    // A limit of 0 means that no entry may be visited, not that there is no limit.
    EXPECT_EQ(service().scanVolume(tree.root(), 4, 3.0, 0).count(), 0);

    // Entries one level too deep are examined (and counted) but not entered.
    GhostTree counted;
    for (int i = 0; i < 30; ++i)
        counted.file(QStringLiteral("a/f%1").arg(i));
    for (int i = 0; i < 5; ++i)
        counted.file(QStringLiteral("a/x/g%1").arg(i));
    const ghost::UniqueFd root = ghost::openFolder(counted.root());
    // Level 1 holds just "a"; level 2 holds 30 files and "x". With depth 1 those 31 are counted
    // but "x" stays closed, while depth 2 also counts the 5 files in it. Both walks use the same
    // descriptor, so the first must leave it usable for the second.
    EXPECT_EQ(ghost::walkLeftovers(root.get(), {.maxDepth = 1}).visitedEntries, 1 + 31);
    EXPECT_EQ(ghost::walkLeftovers(root.get(), {.maxDepth = 2}).visitedEntries, 1 + 31 + 5);
}

TEST(GhostScan, LimitsCutWhereAOneThreadWalkWouldWhileFoldersAreListedAhead)
{
    // Wide and deep enough that helpers list folders ahead of the walk.
    GhostTree tree;
    // Each top folder brings 61 entries including itself, so with the two root folders a full walk
    // visits 12 * 61 + 2 = 734.
    for (int top = 0; top < 12; ++top) {
        const QString folder = QStringLiteral("t%1/").arg(top);
        for (int f = 0; f < 40; ++f)
            tree.file(folder + QStringLiteral("f%1").arg(f));
        tree.file(folder + QStringLiteral(".DS_Store"));
        tree.file(folder + QStringLiteral("._t%1").arg(top));
        for (int sub = 0; sub < 4; ++sub) {
            tree.file(folder + QStringLiteral("s%1/._a").arg(sub));
            tree.file(folder + QStringLiteral("s%1/deeper/.apdisk").arg(sub));
        }
        // A matching folder with a subfolder, so the walk has to report it and enter it as well.
        tree.folder(folder + QStringLiteral("._folder/inner"));
    }
    tree.file(QStringLiteral(".Spotlight-V100/.DS_Store"));
    tree.file(QStringLiteral(".Trashes/._x"));

    const ghost::UniqueFd root = ghost::openFolder(tree.root());
    ASSERT_TRUE(root.isValid());
    for (int maxDepth : {1, 2, 3, 9}) {
        // The limits run from nothing visited to no cut at all. A limit of 257 cuts at every
        // depth; 640 cuts from depth 2 on, where 686 entries are in reach, but not at depth 1 with
        // its 578.
        for (qint64 limit : {qint64(0), qint64(1), qint64(13), qint64(100), qint64(257), qint64(640), qint64(100000)}) {
            OneThreadWalk expected{.maxDepth = maxDepth, .maxVisited = limit};
            expected.walk(tree.root().toStdString(), {}, 1);
            const auto scan = ghost::walkLeftovers(root.get(), {.maxDepth = maxDepth, .maxVisitedEntries = limit});
            std::vector<std::string> found;
            // The reference has no root pass, so the one root folder that pass adds is left out
            // before comparing.
            for (const auto& item : scan.items)
                if (item.relativePath != ".Trashes")
                    found.push_back(item.relativePath);
            // Compares lists and not sets: the order has to match too, whichever thread listed a
            // folder first.
            EXPECT_EQ(found, expected.items) << "depth " << maxDepth << ", limit " << limit;
            EXPECT_EQ(scan.visitedEntries, expected.visited) << "depth " << maxDepth << ", limit " << limit;
        }
    }
}

TEST(GhostScan, DeadlineIsCheckedBeforeRootFoldersAndOnEveryHundredthEntry)
{
    GhostTree tree;
    for (int i = 0; i < 150; ++i)
        tree.file(QStringLiteral("._%1").arg(i));
    // Past its deadline from the start, the walk still examines 99 entries.
    EXPECT_EQ(service().scanVolume(tree.root(), 4, -1.0).count(), 99);
    EXPECT_EQ(service().scanVolume(tree.root(), 4, 3.0).count(), 150);
    // An infinite budget has to act as no deadline and must not turn into a time in the past.
    EXPECT_EQ(service().scanVolume(tree.root(), 4, std::numeric_limits<double>::infinity()).count(), 150);

    GhostTree rootFolderOnly;
    rootFolderOnly.folder(QStringLiteral(".Trashes"));
    // Root folders get no such grace: the deadline is checked before they are taken, so one
    // already passed finds none.
    EXPECT_EQ(service().scanVolume(rootFolderOnly.root(), 4, -1.0).count(), 0);
    EXPECT_EQ(service().scanVolume(rootFolderOnly.root(), 4, 3.0).count(), 1);
}

TEST(GhostScan, PathsAndMissingFolders)
{
    GhostTree tree;
    tree.file(QStringLiteral("sub/.DS_Store"));
    // Trailing slashes on the root must not end up in the results, which are expected with a
    // single separator.
    EXPECT_EQ(service().scanVolume(tree.root() + QStringLiteral("//")).fileURLs,
              QStringList{tree.path(QStringLiteral("sub/.DS_Store"))});
    EXPECT_EQ(service().scanVolume(tree.path(QStringLiteral("sub"))).fileURLs,
              QStringList{tree.path(QStringLiteral("sub/.DS_Store"))});
    // A path that does not exist, a file in place of a folder and a null string all give an empty
    // result instead of an error.
    for (const QString& missing : {tree.path(QStringLiteral("nothing")), tree.path(QStringLiteral("sub/.DS_Store")), QString()}) {
        const auto result = service().scanVolume(missing);
        EXPECT_EQ(result.count(), 0) << missing.toStdString();
        EXPECT_EQ(result.totalBytes, 0);
    }
}

TEST(GhostScan, ServiceHoldsTheRootFolderNames)
{
    EXPECT_EQ(service().rootJunkDirectories,
              (QSet<QString>{QStringLiteral(".Trashes"), QStringLiteral(".fseventsd"), QStringLiteral(".TemporaryItems")}));
    // The service is one shared object, so repeated calls have to return the same address and not
    // a copy.
    EXPECT_EQ(&GhostCleanerService::shared(), &service());
}
