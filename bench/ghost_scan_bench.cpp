// Measures the leftover-file scan, without its limits, beside `find` with the same
// expression on the same generated tree of about 200,000 entries, and checks that both
// find exactly the same items. Prints the ratio ours/find (goal: at most 1.0).

#include "platform/ProcessRunner.h"
#include "platform/ToolTable.h"
#include "services/ghost/GhostCleanerService.h"
#include "services/ghost/NoFollowFiles.h"
#include "services/ghost/NoFollowRemoval.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTopFolders = 20;
constexpr int kMiddleFolders = 10;   // per top folder
constexpr int kLeafFolders = 10;     // per middle folder
constexpr int kFilesPerLeaf = 95;

struct TreeStats {
    long entries = 0;
    long leftovers = 0; // what the scan should report
};

class TreeWriter {
public:
    explicit TreeWriter(std::string root) : m_root(std::move(root)) {}

    void folder(const std::string& relative)
    {
        if (::mkdir(path(relative).c_str(), 0755) != 0)
            fail(relative);
        ++stats.entries;
    }
    void file(const std::string& relative, bool leftover = false)
    {
        const int fd = ::open(path(relative).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            fail(relative);
        if (leftover && ::write(fd, "bplist00", 8) != 8)
            fail(relative);
        ::close(fd);
        ++stats.entries;
        stats.leftovers += leftover ? 1 : 0;
    }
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
TreeStats generateTree(const std::string& root)
{
    TreeWriter w(root);
    w.folder(".Trashes");
    ++w.stats.leftovers;
    for (int i = 0; i < 500; ++i)
        w.file(".Trashes/._trashed" + std::to_string(i));
    w.folder(".fseventsd");
    ++w.stats.leftovers;
    for (int i = 0; i < 20; ++i)
        w.file(".fseventsd/" + std::to_string(i));
    w.folder(".Spotlight-V100");
    w.folder(".Spotlight-V100/Store");
    w.file(".Spotlight-V100/Store/.DS_Store");
    for (int i = 0; i < 200; ++i)
        w.file(".Spotlight-V100/Store/._index" + std::to_string(i));
    w.file(".DS_Store", true);
    w.file("._root", true);
    w.file("._", false);
    w.link("._etc", "/etc", true);

    char name[64];
    for (int t = 0; t < kTopFolders; ++t) {
        std::snprintf(name, sizeof name, "t%02d", t);
        const std::string top = name;
        w.folder(top);
        w.file(top + "/.DS_Store", true);
        w.file(top + "/x.DS_Store");
        if (t == 1)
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
    return w.stats;
}

QStringList findArguments(const QString& root)
{
    const auto at = [&root](const char* name) { return root + QLatin1Char('/') + QLatin1String(name); };
    return {root, QStringLiteral("-xdev"), QStringLiteral("-mindepth"), QStringLiteral("1"),
            QStringLiteral("("), QStringLiteral("("),
            QStringLiteral("-path"), at(".Trashes"), QStringLiteral("-o"),
            QStringLiteral("-path"), at(".fseventsd"), QStringLiteral("-o"),
            QStringLiteral("-path"), at(".TemporaryItems"),
            QStringLiteral(")"), QStringLiteral("-prune"), QStringLiteral("-print"), QStringLiteral(")"),
            QStringLiteral("-o"),
            QStringLiteral("("), QStringLiteral("-path"), at(".Spotlight-V100"), QStringLiteral("-prune"), QStringLiteral(")"),
            QStringLiteral("-o"),
            QStringLiteral("("), QStringLiteral("-name"), QStringLiteral(".DS_Store"), QStringLiteral("-o"),
            QStringLiteral("-name"), QStringLiteral(".apdisk"), QStringLiteral("-o"),
            QStringLiteral("-name"), QStringLiteral("._?*"), QStringLiteral(")"), QStringLiteral("-print")};
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Removes the generated tree, also when the run ends early.
struct TreeRemoval {
    std::string parent;
    std::string name;
    ~TreeRemoval()
    {
        const ghost::UniqueFd folder = ghost::openFolder(QFile::decodeName(parent.c_str()));
        if (!folder.isValid() || !ghost::removeItemBeneath(folder.get(), name))
            std::fprintf(stderr, "could not remove %s/%s\n", parent.c_str(), name.c_str());
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString findTool = platform::ToolTable::shared()->find;
    if (findTool.isEmpty()) {
        std::fprintf(stderr, "no find tool on this platform\n");
        return 2;
    }

    const std::string parent = QFile::encodeName(QDir::tempPath()).toStdString();
    std::string pattern = parent + "/brindleaf-ghost-bench-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::string rootBytes = pattern;
    TreeRemoval removal{parent, rootBytes.substr(parent.size() + 1)};
    const QString root = QFile::decodeName(rootBytes.c_str());

    const auto generationStart = Clock::now();
    const TreeStats stats = generateTree(rootBytes);
    std::printf("tree: %ld entries, %ld leftovers, generated in %.2f s\n", stats.entries, stats.leftovers,
                seconds(Clock::now() - generationStart));

    const auto& service = GhostCleanerService::shared();
    const auto runner = platform::ProcessRunner::shared();
    const platform::ProcessRequest findRequest{.program = findTool, .arguments = findArguments(root),
                                               .captureOutput = true, .cLocale = true};

    constexpr int kRounds = 7; // the first round of each warms the caches and is not counted
    Clock::duration bestOurs = Clock::duration::max();
    Clock::duration bestFind = Clock::duration::max();
    QStringList ours;
    QStringList theirs;
    for (int round = 0; round < kRounds; ++round) {
        auto start = Clock::now();
        const GhostScanResult result = service.scanVolumeWithLimits(root, ghost::GhostScanLimits{});
        const auto oursTime = Clock::now() - start;

        start = Clock::now();
        const platform::ProcessResult found = runner->run(findRequest);
        const auto findTime = Clock::now() - start;
        if (!found.succeeded()) {
            std::fprintf(stderr, "find failed: %s\n", found.standardError.constData());
            return 2;
        }
        if (round > 0) {
            bestOurs = std::min(bestOurs, oursTime);
            bestFind = std::min(bestFind, findTime);
        }
        ours = result.fileURLs;
        theirs = QFile::decodeName(found.standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    ours.sort();
    theirs.sort();
    const bool identical = ours == theirs;
    const bool expectedCount = ours.size() == stats.leftovers;
    std::printf("ours: %lld items in %.1f ms (best of %d)\n", static_cast<long long>(ours.size()),
                seconds(bestOurs) * 1000.0, kRounds - 1);
    std::printf("find: %lld items in %.1f ms (best of %d)\n", static_cast<long long>(theirs.size()),
                seconds(bestFind) * 1000.0, kRounds - 1);
    std::printf("result sets identical: %s\n", identical ? "yes" : "NO");
    if (!expectedCount)
        std::printf("expected %ld items\n", stats.leftovers);
    if (!identical) {
        for (const auto& p : ours)
            if (!theirs.contains(p))
                std::printf("  only ours: %s\n", qPrintable(p));
        for (const auto& p : theirs)
            if (!ours.contains(p))
                std::printf("  only find: %s\n", qPrintable(p));
    }
    std::printf("ratio ours/find: %.3f (goal <= 1.0)\n", seconds(bestOurs) / seconds(bestFind));
    return identical && expectedCount ? 0 : 1;
}
