// Measures the leftover-file scan, without its limits, beside two yardsticks that find the
// same items on the same generated tree: a lean `find` (one test on most entries, one thread)
// and `fd` with its default threads. Runs on a local-disk tree of about 200,000 entries and,
// as root, on an exFAT volume of about 50,000 entries served by exfat-fuse from a loop device
// the benchmark makes (and removes). Checks that all three find exactly the same items, and
// reports wall time and CPU over all threads (our work in-process; each tool as a child),
// with the ratios of each round as median [lowest-highest].
// Goals: ours <= 0.5x the lean find on the local disk; ours <= 1.0x fd on FUSE.

#include "BenchFigures.h"
#include "BenchTools.h"

#include "platform/ProcessRunner.h"
#include "platform/ToolTable.h"
#include "services/ghost/GhostCleanerService.h"
#include "services/ghost/NoFollowFiles.h"
#include "services/ghost/NoFollowRemoval.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLocalTopFolders = 20; // about 200,000 entries
constexpr int kFuseTopFolders = 5;   // about 50,000: every file is written through the driver
constexpr int kMiddleFolders = 10;   // per top folder
constexpr int kLeafFolders = 10;     // per middle folder
// With 20 x 10 x 10 leaves locally this is 190,000 data files; the folders, leftovers and near
// misses bring the tree to 199,276 entries. With 5 top folders it comes to 50,365.
constexpr int kFilesPerLeaf = 95;
// The loop in measureTree counts from 0 to kRounds inclusive, so eight rounds run and seven are
// recorded.
constexpr int kRounds = 7;           // after one round that warms the caches

using bench::kMkfsExfat;
using bench::kMountExfat;

// Filled while the tree is written, so the expected count comes from the generator and not from
// one of the scans being compared.
struct TreeStats {
    long entries = 0;
    long leftovers = 0; // what the scan should report
};

// Creates entries below one root and counts each as it goes. Parents must be made before their
// contents, because folder() makes a single level. The first failure ends the process: a partial
// tree would make every later figure and count meaningless.
class TreeWriter {
public:
    explicit TreeWriter(std::string root) : m_root(std::move(root)) {}

    // Has no leftover flag: a caller that makes a folder the scan should report raises
    // stats.leftovers itself, otherwise the expected count comes out too low.
    void folder(const std::string& relative)
    {
        if (::mkdir(path(relative).c_str(), 0755) != 0)
            fail(relative);
        ++stats.entries;
    }
    void file(const std::string& relative, bool leftover = false)
    {
        // O_EXCL makes a name generated twice an error; without it the second open would succeed
        // and the entry would be counted twice.
        const int fd = ::open(path(relative).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            fail(relative);
        // Leftovers get eight bytes of content while the other files stay empty. A short write
        // counts as a failure too.
        if (leftover && ::write(fd, "bplist00", 8) != 8)
            fail(relative);
        ::close(fd);
        ++stats.entries;
        stats.leftovers += leftover ? 1 : 0;
    }
    // The target is stored as given and need not exist yet. A link counts as one entry, whatever
    // lies behind it.
    void link(const std::string& relative, const std::string& target, bool leftover)
    {
        if (::symlink(target.c_str(), path(relative).c_str()) != 0)
            fail(relative);
        ++stats.entries;
        stats.leftovers += leftover ? 1 : 0;
    }

    TreeStats stats;

private:
    std::string path(const std::string& relative) const { return m_root + "/" + relative; }
    [[noreturn]] static void fail(const std::string& relative)
    {
        std::fprintf(stderr, "cannot create %s\n", relative.c_str());
        std::exit(2);
    }
    std::string m_root;
};

// Leftovers at every depth, near-miss names, root folders with contents, an index store
// that must not be entered, a leftover folder with leftovers inside, and links.
TreeStats generateTree(const std::string& root, int topFolders, bool withLinks)
{
    // The root folders come first. .Trashes counts as one item although its 500 files have names
    // that would match elsewhere, so a scan that reports the contents as well as the folder misses
    // the expected count by 500.
    TreeWriter w(root);
    w.folder(".Trashes");
    ++w.stats.leftovers;
    for (int i = 0; i < 500; ++i)
        w.file(".Trashes/._trashed" + std::to_string(i));
    w.folder(".fseventsd");
    ++w.stats.leftovers;
    for (int i = 0; i < 20; ++i)
        w.file(".fseventsd/" + std::to_string(i));
    // Nothing here is counted, neither the folder nor its contents. The .DS_Store and the 200
    // ._index files match by name, so a scan that enters this folder reports 201 items too many.
    w.folder(".Spotlight-V100");
    w.folder(".Spotlight-V100/Store");
    w.file(".Spotlight-V100/Store/.DS_Store");
    for (int i = 0; i < 200; ++i)
        w.file(".Spotlight-V100/Store/._index" + std::to_string(i));
    w.file(".DS_Store", true);
    w.file("._root", true);
    // A bare "._" has nothing after the prefix and is no leftover; both yardsticks ask for at
    // least one more character.
    w.file("._", false);
    if (withLinks)
        w.link("._etc", "/etc", true);

    // One buffer serves every level, so each part is copied into a std::string (top, middle, leaf)
    // before the next snprintf overwrites it.
    char name[64];
    for (int t = 0; t < topFolders; ++t) {
        std::snprintf(name, sizeof name, "t%02d", t);
        const std::string top = name;
        w.folder(top);
        w.file(top + "/.DS_Store", true);
        w.file(top + "/x.DS_Store");
        // Points at a sibling folder that the next turn of the loop creates. A scan that followed
        // it would report the items of t02 a second time under t01/shortcut. The ._etc link at the
        // root is the other case: it is an item itself, but what it points to lies outside the
        // tree.
        if (t == 1 && withLinks)
            w.link(top + "/shortcut", root + "/t02", false);
        for (int m = 0; m < kMiddleFolders; ++m) {
            std::snprintf(name, sizeof name, "/s%02d", m);
            const std::string middle = top + name;
            w.folder(middle);
            w.file(middle + "/._s", true);
            w.file(middle + "/.Trashes");  // only the root's count
            for (int l = 0; l < kLeafFolders; ++l) {
                std::snprintf(name, sizeof name, "/u%02d", l);
                const std::string leaf = middle + name;
                // Numbers the leaves through the whole tree, so the remainders below spread the
                // extras evenly and identically on each run. For t = 1, m = 2, l = 3 it is (1 * 10
                // + 2) * 10 + 3 = 123, which gets none of them; leaf 70 gets all of them.
                const int serial = (t * kMiddleFolders + m) * kLeafFolders + l;
                w.folder(leaf);
                for (int f = 0; f < kFilesPerLeaf; ++f) {
                    std::snprintf(name, sizeof name, "/f%03d.dat", f);
                    w.file(leaf + name);
                }
                w.file(leaf + "/._f000.dat", true);
                if (serial % 2 == 0)
                    w.file(leaf + "/.DS_Store", true);
                if (serial % 5 == 0)
                    w.file(leaf + "/.apdisk", true);
                if (serial % 7 == 0)
                    w.file(leaf + "/._");
                // Adds 11 entries, four of them leftovers: .DS_Store, ._d1, the folder ._folder
                // and the .DS_Store inside it. Unlike the root folders, a leftover folder down
                // here is both reported and entered.
                if (serial % 10 == 0) {
                    const std::string deep = leaf + "/deep";
                    w.folder(deep);
                    for (int f = 0; f < 5; ++f)
                        w.file(deep + "/d" + std::to_string(f));
                    w.file(deep + "/.DS_Store", true);
                    w.file(deep + "/._d1", true);
                    w.folder(deep + "/._folder");
                    ++w.stats.leftovers;
                    w.file(deep + "/._folder/a");
                    w.file(deep + "/._folder/.DS_Store", true);
                }
            }
        }
    }
    // The local tree has 4,425 leftovers: 5 at the root, 20 in top folders, 200 in middle folders,
    // 2,000 + 1,000 + 400 in the leaves and 4 in each of the 200 deep folders. The smaller tree
    // without links has 1,109.
    return w.stats;
}

// Reported as a whole at the root of a volume and not entered. leanFindArguments uses these
// entries by index, so a fourth name would need its own -path test there. The generator makes no
// .TemporaryItems, which is why rootFoldersPresent has to look.
const char* const kRootFolders[] = {".Trashes", ".fseventsd", ".TemporaryItems"};

// One test on every entry that does not begin with a dot, and the others only on those that
// do; the same items as the walk.
QStringList leanFindArguments(const QString& root)
{
    // -path compares the whole path as find prints it, starting with the root argument, so the
    // same name deeper in the tree does not match.
    const auto at = [&root](const char* name) { return root + QLatin1Char('/') + QLatin1String(name); };
    // find joins neighbouring tests with "and" and stops at the first that fails, so an ordinary
    // name such as f000.dat costs just the -name ".*" test. The order of the branches matters:
    // root folders are pruned and printed, the index store is pruned without being printed, and
    // the rest is matched by name. The explicit -print in two branches keeps the pruned index
    // store out of the output. -mindepth 1 leaves out the root itself.
    return {root, QStringLiteral("-xdev"), QStringLiteral("-mindepth"), QStringLiteral("1"),
            QStringLiteral("-name"), QStringLiteral(".*"), QStringLiteral("("),
            QStringLiteral("("), QStringLiteral("-path"), at(kRootFolders[0]), QStringLiteral("-o"),
            QStringLiteral("-path"), at(kRootFolders[1]), QStringLiteral("-o"),
            QStringLiteral("-path"), at(kRootFolders[2]), QStringLiteral(")"),
            QStringLiteral("-prune"), QStringLiteral("-print"),
            QStringLiteral("-o"), QStringLiteral("-path"), at(".Spotlight-V100"), QStringLiteral("-prune"),
            QStringLiteral("-o"), QStringLiteral("("), QStringLiteral("-name"), QStringLiteral(".DS_Store"),
            QStringLiteral("-o"), QStringLiteral("-name"), QStringLiteral(".apdisk"),
            QStringLiteral("-o"), QStringLiteral("-name"), QStringLiteral("._?*"), QStringLiteral(")"),
            QStringLiteral("-print"), QStringLiteral(")")};
}

// fd cannot list a folder without entering it: the root folders are left out of its walk
// and added by one lstat each (not timed; three calls).
QStringList fdArguments(const QString& root)
{
    QStringList arguments{QStringLiteral("--hidden"), QStringLiteral("--no-ignore"), QStringLiteral("--one-file-system"),
                          QStringLiteral("--case-sensitive"), QStringLiteral("--color"), QStringLiteral("never")};
    // The leading slash ties each exclusion to the top of the walk.
    for (const char* name : kRootFolders)
        arguments << QStringLiteral("--exclude") << QLatin1Char('/') + QLatin1String(name);
    arguments << QStringLiteral("--exclude") << QStringLiteral("/.Spotlight-V100");
    // The pattern is matched against the file name alone and anchored at both ends, so x.DS_Store
    // is not found. It must accept the same names as the three -name tests given to find.
    arguments << QStringLiteral("^(\\.DS_Store|\\.apdisk|\\._.+)$") << root;
    return arguments;
}

QStringList rootFoldersPresent(const QString& root)
{
    QStringList present;
    for (const char* name : kRootFolders) {
        const QString path = root + QLatin1Char('/') + QLatin1String(name);
        // lstat does not follow links, so a link with one of these names counts as present by
        // itself.
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) == 0)
            present.append(path);
    }
    return present;
}

QStringList lines(const QByteArray& output)
{
    // One path per line, which holds because no generated name contains a line break. Decoding
    // with QFile matches how the roots were turned into bytes.
    QStringList list = QFile::decodeName(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& line : list)
        while (line.size() > 1 && line.endsWith(QLatin1Char('/')))
            line.chop(1); // fd marks folders with a trailing slash
    return list;
}

// Setting up and walking a volume of many files can take a while.
bool run(const QString& program, const QStringList& arguments, QString* output = nullptr)
{
    return bench::run(program, arguments, output, std::chrono::minutes(2));
}

// Takes copies because it sorts them; the three tools list items in different orders. The lists
// are compared with their repeats, so an item reported twice makes them differ even though no item
// is then missing from either side.
bool compare(const char* what, QStringList ours, QStringList theirs)
{
    ours.sort();
    theirs.sort();
    if (ours == theirs)
        return true;
    std::printf("  result sets differ from %s (%lld vs %lld items)\n", what, static_cast<long long>(ours.size()),
                static_cast<long long>(theirs.size()));
    int shown = 0;
    for (const auto& p : ours)
        if (!theirs.contains(p) && shown++ < 10)
            std::printf("    only ours: %s\n", qPrintable(p));
    for (const auto& p : theirs)
        if (!ours.contains(p) && shown++ < 20)
            std::printf("    only %s: %s\n", what, qPrintable(p));
    return false;
}

// Measures the three on one tree; false when a result set differs.
bool measureTree(const char* kind, const QString& root, long expectedItems, const QString& fdTool)
{
    const auto& service = GhostCleanerService::shared();
    const auto runner = platform::ProcessRunner::shared();
    // Both requests are built once, outside the timed sections, so putting the arguments together
    // is not charged to the tools.
    const platform::ProcessRequest findRequest{.program = platform::ToolTable::shared()->find,
                                               .arguments = leanFindArguments(root),
                                               .captureOutput = true, .cLocale = true};
    const platform::ProcessRequest fdRequest{.program = fdTool, .arguments = fdArguments(root),
                                             .captureOutput = true, .cLocale = true};
    bench::Series ours{"ours"};
    bench::Series find{"lean find"};
    bench::Series fd{"fd"};
    bool identical = true;
    for (int round = 0; round <= kRounds; ++round) {
        QStringList ourItems;
        platform::ProcessResult found;
        platform::ProcessResult fdFound;
        // Each round in another order, so none of them always meets the caches the others left.
        const int first = round % 3;
        // Indexed by contender and not by turn, so samples[1] is find's in every order.
        bench::Sample samples[3];
        for (int k = 0; k < 3; ++k) {
            switch ((first + k) % 3) {
            case 0:
                // Our scan runs in this process, so its CPU time includes any threads it uses. The
                // yardsticks are charged through RUSAGE_CHILDREN, which counts a child once it has
                // been waited for.
                samples[0] = bench::measure(RUSAGE_SELF, [&] {
                    ourItems = service.scanVolumeWithLimits(root, ghost::GhostScanLimits{}).fileURLs;
                });
                break;
            case 1:
                samples[1] = bench::measure(RUSAGE_CHILDREN, [&] { found = runner->run(findRequest); });
                break;
            case 2:
                // Without fd its sample stays zero and fdFound stays empty; the later uses of both
                // are guarded by the same test.
                if (!fdTool.isEmpty())
                    samples[2] = bench::measure(RUSAGE_CHILDREN, [&] { fdFound = runner->run(fdRequest); });
                break;
            }
        }
        // Checked in every round, the warming one included, since a tool that failed early would
        // look fast.
        if (!found.succeeded() || (!fdTool.isEmpty() && !fdFound.succeeded())) {
            std::printf("  a yardstick failed: %s%s\n", found.standardError.constData(), fdFound.standardError.constData());
            return false;
        }
        // Comparing the sets is left to the first and last rounds. It happens after all three
        // timings of the round, so it is not part of them.
        if (round == 0 || round == kRounds) {
            // compare stands on the left of && so that it still runs, and prints its differences,
            // when an earlier check has already failed.
            identical = compare("find", ourItems, lines(found.standardOutput)) && identical;
            if (!fdTool.isEmpty())
                identical = compare("fd", ourItems, lines(fdFound.standardOutput) + rootFoldersPresent(root)) && identical;
            // Catches the case where all three agree with each other but not with what was
            // generated.
            if (ourItems.size() != expectedItems) {
                std::printf("  expected %ld items, ours found %lld\n", expectedItems, static_cast<long long>(ourItems.size()));
                identical = false;
            }
        }
        if (round == 0)
            continue;
        // The series grow together, so index i is the same round in each of them, which the
        // per-round ratios rely on.
        ours.samples.push_back(samples[0]);
        find.samples.push_back(samples[1]);
        if (!fdTool.isEmpty())
            fd.samples.push_back(samples[2]);
    }
    std::printf("%s: %ld items, %d rounds, result sets identical: %s\n", kind, expectedItems, kRounds,
                identical ? "yes" : "NO");
    bench::printSeries(kind, ours);
    bench::printSeries(kind, find);
    if (!fdTool.isEmpty())
        bench::printSeries(kind, fd);
    // The goals are picked by the text of the label, so the labels passed by measureLocal and
    // measureFuse must keep, or keep out, the word FUSE. Goals are printed for the reader and do
    // not affect the result, which depends on the item sets alone.
    const bool fuse = QString::fromLatin1(kind).contains(QLatin1String("FUSE"));
    bench::printRatio(kind, ours, find, fuse ? "none" : "<= 0.5 wall");
    if (!fdTool.isEmpty())
        bench::printRatio(kind, ours, fd, fuse ? "<= 1.0 wall" : "none");
    return identical;
}

// Removes a generated tree, also when the run ends early.
struct TreeRemoval {
    std::string parent;
    std::string name;
    ~TreeRemoval()
    {
        // An empty name means there is nothing to remove, and it must not reach the removal as a
        // path relative to the parent.
        if (name.empty())
            return;
        const ghost::UniqueFd folder = ghost::openFolder(QFile::decodeName(parent.c_str()));
        if (!folder.isValid() || !ghost::removeItemBeneath(folder.get(), name))
            std::fprintf(stderr, "could not remove %s/%s\n", parent.c_str(), name.c_str());
    }
};

std::string makeTemporaryFolder(const char* stem)
{
    // mkdtemp replaces the six X characters in this very buffer, so the pattern becomes the name
    // of the new folder.
    std::string pattern = QFile::encodeName(QDir::tempPath()).toStdString() + "/" + stem + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    return pattern;
}

bool measureLocal(const QString& fdTool)
{
    const std::string rootBytes = makeTemporaryFolder("brindleaf-ghost-bench");
    const std::string parent = QFile::encodeName(QDir::tempPath()).toStdString();
    // Made before the tree is generated and destroyed after measureTree has returned. The name is
    // what follows the parent and its slash: for /tmp it starts at index 5.
    TreeRemoval removal{parent, rootBytes.substr(parent.size() + 1)};
    const auto start = Clock::now();
    const TreeStats stats = generateTree(rootBytes, kLocalTopFolders, true);
    std::printf("local disk tree: %ld entries, generated in %.1f s\n", stats.entries,
                std::chrono::duration<double>(Clock::now() - start).count());
    return measureTree("local disk (ext4)", QFile::decodeName(rootBytes.c_str()), stats.leftovers, fdTool);
}

// An exFAT image on a loop device, mounted by exfat-fuse in a folder of this run; all of it
// is undone when this goes away.
class FuseVolume {
public:
    ~FuseVolume()
    {
        // Undone in the reverse order of setUp, because each step holds the next: a mounted volume
        // keeps its device busy, and rmdir takes away empty folders only. The members tell how far
        // setUp came, so a partial set-up is undone as well.
        const auto tools = platform::ToolTable::shared();
        // When the plain unmount fails, the lazy one takes the volume out of the tree at once and
        // finishes when its last user is gone.
        if (m_mounted && !run(tools->umount, {m_mountPoint}))
            run(tools->umount, {QStringLiteral("-l"), m_mountPoint});
        if (!m_device.isEmpty())
            run(tools->losetup, {QStringLiteral("-d"), m_device});
        if (!m_folder.isEmpty()) {
            QFile::remove(m_folder + QStringLiteral("/volume.img"));
            QDir().rmdir(m_mountPoint);
            QDir().rmdir(m_folder);
        }
    }

    std::optional<QString> setUp()
    {
        // Stored before anything else can fail, so the destructor finds the folder whichever step
        // below gives up.
        m_folder = QFile::decodeName(makeTemporaryFolder("brindleaf-ghost-fuse").c_str());
        const QString image = m_folder + QStringLiteral("/volume.img");
        QFile file(image);
        // Growing an empty file sets its length to 512 MiB without writing that much data.
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(512) * 1024 * 1024))
            return std::nullopt;
        file.close();
        QString output;
        if (!run(kMkfsExfat, {QStringLiteral("-c"), QStringLiteral("4096"), QStringLiteral("-L"), QStringLiteral("BLGHOST"), image}, &output)) {
            std::printf("mkfs.exfat failed: %s\n", qPrintable(output));
            return std::nullopt;
        }
        // losetup picks a free device and prints its path, which run hands back without the line
        // break.
        if (!run(platform::ToolTable::shared()->losetup, {QStringLiteral("-f"), QStringLiteral("--show"), image}, &m_device))
            return std::nullopt;
        m_mountPoint = m_folder + QStringLiteral("/mnt");
        if (!QDir().mkpath(m_mountPoint) || !run(kMountExfat, {m_device, m_mountPoint}, &output)) {
            std::printf("mount.exfat-fuse failed: %s\n", qPrintable(output));
            return std::nullopt;
        }
        // Set after the mount has succeeded, so the destructor does not try to unmount a folder
        // that was never mounted.
        m_mounted = true;
        return m_mountPoint;
    }

private:
    QString m_folder;
    QString m_device;
    QString m_mountPoint;
    bool m_mounted = false;
};

// An empty result means the volume can be tried. Root is checked first, as the files may all be
// there and still be of no use to another user.
std::optional<QString> fuseSkipReason()
{
    if (::geteuid() != 0)
        return QStringLiteral("not root (loop devices and mounts need it)");
    for (const QString& needed : {QStringLiteral("/dev/loop-control"), QStringLiteral("/dev/fuse"), kMkfsExfat, kMountExfat})
        if (!QFileInfo::exists(needed))
            return needed + QStringLiteral(" is missing");
    return std::nullopt;
}

bool measureFuse(const QString& fdTool)
{
    if (const auto reason = fuseSkipReason()) {
        std::printf("FUSE (exfat-fuse): skipped: %s\n", qPrintable(*reason));
        // A skip counts as success, so the benchmark can pass without root; a volume that should
        // work but cannot be set up counts as a failure.
        return true;
    }
    // Must outlive the measurement below. The tree needs no removal of its own, since it
    // disappears with the image.
    FuseVolume volume;
    const auto root = volume.setUp();
    if (!root) {
        std::printf("FUSE (exfat-fuse): could not set up the volume\n");
        return false;
    }
    const auto start = Clock::now();
    // exFAT has no symbolic links.
    const TreeStats stats = generateTree(QFile::encodeName(*root).toStdString(), kFuseTopFolders, false);
    std::printf("exFAT tree through exfat-fuse: %ld entries, generated in %.1f s\n", stats.entries,
                std::chrono::duration<double>(Clock::now() - start).count());
    return measureTree("FUSE (exfat-fuse)", *root, stats.leftovers, fdTool);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (platform::ToolTable::shared()->find.isEmpty()) {
        std::fprintf(stderr, "no find tool on this platform\n");
        return 2;
    }
    // Debian installs the program as fdfind, other systems as fd. It is optional, whereas a
    // missing find ends the run above.
    QString fdTool = QStandardPaths::findExecutable(QStringLiteral("fdfind"));
    if (fdTool.isEmpty())
        fdTool = QStandardPaths::findExecutable(QStringLiteral("fd"));
    if (fdTool.isEmpty())
        std::printf("fd yardstick skipped: neither fdfind nor fd is installed (Debian package fd-find)\n");
    std::printf("cores: %u; load average is worth noting beside these figures\n", std::thread::hardware_concurrency());

    // Both results are taken before they are combined, so the FUSE part still runs after a local
    // mismatch. The exit status is 0 when both agree, 1 when a part failed, and 2 when find is
    // missing or a tree could not be created.
    const bool local = measureLocal(fdTool);
    const bool fuse = measureFuse(fdTool);
    return local && fuse ? 0 : 1;
}
