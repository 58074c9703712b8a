#include "support/LoopVolume.h"

#include "platform/ToolTable.h"
#include "services/ghost/GhostCleanerService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const GhostCleanerService& service()
{
    return GhostCleanerService::shared();
}

void writeFile(const QString& path, qint64 bytes = 1)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(QByteArray(static_cast<qsizetype>(bytes), 'x'));
}

bool present(const QString& path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// A set of paths as one sorted line, so that a failure shows them readably.
std::string text(const QSet<QString>& set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list.join(QLatin1String(", ")).toStdString();
}

// The found items relative to root, as text.
std::string below(const QString& root, const QStringList& paths)
{
    QSet<QString> out;
    for (const auto& p : paths)
        out.insert(p.startsWith(root + QLatin1Char('/')) ? p.mid(root.size() + 1) : p);
    return text(out);
}

std::unique_ptr<LoopVolume> mountedExfat(const QString& label, int sizeMiB, const QString& mountPoint)
{
    QString error;
    auto volume = LoopVolume::create(LoopVolume::Kind::exfat, label, sizeMiB, &error);
    EXPECT_TRUE(volume) << error.toStdString();
    if (volume && !volume->mount(mountPoint, false, &error)) {
        ADD_FAILURE() << "mount failed: " << error.toStdString();
        return nullptr;
    }
    return volume;
}

} // namespace

TEST(GhostRealVolume, ScanAndCleanOnExfatWithTheirLimits)
{
    SKIP_WITHOUT_REAL_DEVICES();
    QTemporaryDir work; // declared first: removed only after the volume is unmounted
    const QString root = work.path() + QStringLiteral("/USB");
    const auto volume = mountedExfat(QStringLiteral("GHOSTS"), 64, root);
    ASSERT_TRUE(volume);

    struct Entry {
        const char* path;
        qint64 bytes;
        bool foundAtDepth1; // the monitor's measurement after every scan
        bool foundAtDepth4; // the default scan
        bool cleaned;       // the eject road's clean: depth 2, 3 s
    };
    const Entry entries[] = {
        {".Trashes/501/old.doc", 3000, true, true, true},
        {".fseventsd/0000000001", 200, true, true, true},
        {".Spotlight-V100/Store-V2/.DS_Store", 10, false, false, false},
        {".DS_Store", 6148, true, true, true},
        {"._holiday.jpg", 4096, true, true, true},
        {"holiday.jpg", 5000, false, false, false},
        {"Music/._song.mp3", 82, false, true, true},
        {"Music/song.mp3", 900, false, false, false},
        {"Music/Album/.DS_Store", 10, false, true, false},
        {"a/b/c/._x", 10, false, true, false},
        {"a/b/c/d/.DS_Store", 10, false, false, false},
        {"._folder/inner.txt", 10, true, true, true}, // the folder is the item
    };
    QSet<QString> atDepth1, atDepth4;
    for (const auto& e : entries) {
        writeFile(root + QLatin1Char('/') + QLatin1String(e.path), e.bytes);
        QString item = QLatin1String(e.path);
        for (const char* folder : {".Trashes", ".fseventsd", "._folder"})
            if (item.startsWith(QLatin1String(folder) + QLatin1Char('/')))
                item = QLatin1String(folder);
        if (e.foundAtDepth1)
            atDepth1.insert(item);
        if (e.foundAtDepth4)
            atDepth4.insert(item);
    }

    const auto depth1 = service().scanVolume(root, 1, 3.0, 4000);
    EXPECT_EQ(below(root, depth1.fileURLs), text(atDepth1));
    // Root folders at their measured size (at least 4096), the folder item at 4096.
    EXPECT_EQ(depth1.totalBytes, 4096 + 4096 + 6148 + 4096 + 4096);
    EXPECT_EQ(below(root, service().scanVolume(root).fileURLs), text(atDepth4));

    const auto cleaned = service().cleanVolume(root, 2, 3.0);
    EXPECT_EQ(cleaned.deletedCount, 6);
    EXPECT_EQ(cleaned.freedBytes, 4096 + 4096 + 6148 + 4096 + 82 + 4096);
    for (const auto& e : entries) {
        QString item = QLatin1String(e.path);
        EXPECT_EQ(present(root + QLatin1Char('/') + item), !e.cleaned) << e.path;
    }

    // The deep clean of a chosen folder (depth 6, 8 s) reaches what the eject road left.
    EXPECT_EQ(service().cleanVolume(root + QStringLiteral("/a"), 6, 8.0).deletedCount, 2);
    EXPECT_FALSE(present(root + QStringLiteral("/a/b/c/d/.DS_Store")));
    EXPECT_TRUE(present(root + QStringLiteral("/holiday.jpg")));

    // Out of time from the start, the walk still examines 99 entries, then stops.
    for (int i = 0; i < 150; ++i)
        writeFile(root + QStringLiteral("/many/._%1").arg(i));
    EXPECT_EQ(service().scanVolume(root + QStringLiteral("/many"), 4, -1.0).count(), 99);
    EXPECT_EQ(service().scanVolume(root + QStringLiteral("/many"), 4, 3.0, 120).count(), 120);
    EXPECT_EQ(service().cleanVolume(root + QStringLiteral("/many"), 2, -1.0).deletedCount, 0);
    EXPECT_EQ(service().cleanVolume(root + QStringLiteral("/many")).deletedCount, 150);
}

// A volume mounted inside another one is another volume: scanning and cleaning the outer
// one must neither list nor empty it, even where its mount point has a leftover's name.
TEST(GhostRealVolume, NestedMountIsNotEntered)
{
    SKIP_WITHOUT_REAL_DEVICES();
    QTemporaryDir work;
    const QString outerRoot = work.path() + QStringLiteral("/OUTER");
    const auto outer = mountedExfat(QStringLiteral("OUTER"), 32, outerRoot);
    ASSERT_TRUE(outer);
    writeFile(outerRoot + QStringLiteral("/.DS_Store"));

    struct Case { const char* mountPoint; };
    const Case cases[] = {{"._nested"}, {"Docs/inner"}};
    std::vector<std::unique_ptr<LoopVolume>> inners; // unmounted before the outer one
    for (const auto& c : cases) {
        const QString point = outerRoot + QLatin1Char('/') + QLatin1String(c.mountPoint);
        ASSERT_TRUE(QDir().mkpath(point));
        inners.push_back(mountedExfat(QStringLiteral("INNER"), 16, point));
        ASSERT_TRUE(inners.back());
        writeFile(point + QStringLiteral("/.DS_Store"));
        writeFile(point + QStringLiteral("/._data.txt"));
        writeFile(point + QStringLiteral("/data.txt"));
    }

    EXPECT_EQ(below(outerRoot, service().scanVolume(outerRoot, 6).fileURLs), ".DS_Store");
    const auto cleaned = service().cleanVolume(outerRoot, 6, 3.0);
    EXPECT_EQ(cleaned.deletedCount, 1);
    for (std::size_t i = 0; i < inners.size(); ++i) {
        const QString point = outerRoot + QLatin1Char('/') + QLatin1String(cases[i].mountPoint);
        EXPECT_TRUE(inners[i]->currentMountPoints().contains(point)) << cases[i].mountPoint;
        for (const char* name : {".DS_Store", "._data.txt", "data.txt"})
            EXPECT_TRUE(present(point + QLatin1Char('/') + QLatin1String(name))) << cases[i].mountPoint << "/" << name;
        // Scanned as a volume of its own, it has its own leftovers.
        EXPECT_EQ(service().scanVolume(point).count(), 2) << cases[i].mountPoint;
    }
    while (!inners.empty())
        inners.pop_back();
}

// exFAT has no links, so the link case runs on a real tmpfs mount: a link leading out of
// the volume is removed as a link when it has a leftover's name, and never followed.
TEST(GhostRealVolume, LinkLeadingOutOfTheVolumeIsLeftUntouched)
{
    SKIP_WITHOUT_REAL_DEVICES();
    QTemporaryDir outside;
    QTemporaryDir work;
    const QString root = work.path() + QStringLiteral("/TMPFS");
    ASSERT_TRUE(QDir().mkpath(root));
    const auto tools = platform::ToolTable::shared();
    const auto mounted =
        runTool(tools->mount, {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("size=4m"),
                               QStringLiteral("brindleaf-ghost-test"), root});
    ASSERT_EQ(mounted.exitStatus, 0) << mounted.output.toStdString();
    struct Unmount {
        QString program, point;
        ~Unmount() { runTool(program, {point}); }
    } unmount{tools->umount, root};

    writeFile(outside.path() + QStringLiteral("/precious.txt"), 7);
    writeFile(outside.path() + QStringLiteral("/dir/.DS_Store"), 7);
    writeFile(outside.path() + QStringLiteral("/dir/._photo"), 7);
    writeFile(root + QStringLiteral("/Folder/keep.txt"));
    ASSERT_TRUE(QFile::link(outside.path() + QStringLiteral("/precious.txt"), root + QStringLiteral("/._precious.txt")));
    ASSERT_TRUE(QFile::link(outside.path() + QStringLiteral("/dir"), root + QStringLiteral("/Folder/.DS_Store")));
    ASSERT_TRUE(QFile::link(outside.path() + QStringLiteral("/dir"), root + QStringLiteral("/Shortcut")));

    EXPECT_EQ(below(root, service().scanVolume(root).fileURLs), "._precious.txt, Folder/.DS_Store");
    EXPECT_EQ(service().cleanVolume(root).deletedCount, 2);
    EXPECT_FALSE(present(root + QStringLiteral("/._precious.txt")));
    EXPECT_FALSE(present(root + QStringLiteral("/Folder/.DS_Store")));
    EXPECT_TRUE(present(root + QStringLiteral("/Shortcut")));
    EXPECT_TRUE(present(root + QStringLiteral("/Folder/keep.txt")));
    EXPECT_EQ(QFileInfo(outside.path() + QStringLiteral("/precious.txt")).size(), 7);
    EXPECT_TRUE(present(outside.path() + QStringLiteral("/dir/.DS_Store")));
    EXPECT_TRUE(present(outside.path() + QStringLiteral("/dir/._photo")));
}
