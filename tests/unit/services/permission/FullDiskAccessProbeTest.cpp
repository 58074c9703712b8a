/*
 * Tests how access to protected files is judged by trying to open known candidates, with a system
 * directory as the fallback. A temporary tree takes the place of the home folder and the system
 * root; a test places readable, guarded or dangling entries in it and passes its locations to the
 * probe. The candidate paths and their order are checked separately, since the tests address the
 * files by index.
 */
#include "services/permission/FullDiskAccessProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <list>
#include <memory>

namespace {

enum class Entry {
    readable,   // a file anyone may open
    unopenable, // exists, but opening it for reading fails
    danglingLink,
};

// A fake home and system root laid out as the permission's files are on the system that
// has it. A socket stands for a guarded file: it exists, and opening it for reading fails
// even for root, who ignores file modes.
class ProtectedTree {
public:
    // home() and root() read m_dir, so m_dir must stay declared before m_locations; members are
    // initialised in the order of their declaration.
    ProtectedTree() : m_locations(platform::ProtectedFileLocations::underHome(home(), root())) {}

    QString home() const { return m_dir.path() + QStringLiteral("/home"); }
    QString root() const { return m_dir.path() + QStringLiteral("/root"); }
    const platform::ProtectedFileLocations& locations() const { return m_locations; }

    // index into the candidates, in their probe order
    void place(int index, Entry entry)
    {
        const QString path = m_locations.files.at(index);
        // Neither a file nor a socket creates its parent folders. For the system database this
        // also creates the fallback directory, which then lists that very file.
        QDir().mkpath(QFileInfo(path).absolutePath());
        switch (entry) {
        case Entry::readable: {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write("data");
            break;
        }
        case Entry::unopenable: {
            // The server is kept in the list because closing it removes the socket file, and the
            // guarded entry would be gone before the probe runs.
            auto& server = m_sockets.emplace_back(std::make_unique<QLocalServer>());
            // Unix limits a socket path to roughly a hundred bytes, so a very deep temporary
            // folder makes this fail; the check reports it instead of leaving the file missing.
            EXPECT_TRUE(server->listen(path)) << path.toStdString();
            break;
        }
        case Entry::danglingLink:
            // The link's target is never created, so the name is present in the folder while an
            // existence check that follows the link says no.
            QFile::link(path + QStringLiteral(".missing"), path);
            break;
        }
    }
    void placeInDirectory(const QString& name)
    {
        // The directory is made only on demand, so a case without entries really has it missing.
        QDir().mkpath(m_locations.directory);
        QFile file(m_locations.directory + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly);
    }

private:
    QTemporaryDir m_dir;
    platform::ProtectedFileLocations m_locations;
    std::list<std::unique_ptr<QLocalServer>> m_sockets;
};

// Positions in ProtectedFileLocations::files; they have to follow the order asserted in the next
// test.
constexpr int kBookmarks = 0, kCloudTabs = 1, kMessages = 2, kMail = 3, kSystemDatabase = 4;

} // namespace

TEST(FullDiskAccessProbe, CandidatesInTheirOrder)
{
    // Without a second argument the system paths start at the real root, while the tree above
    // passes its own.
    const auto locations = platform::ProtectedFileLocations::underHome(QStringLiteral("/Users/u"));
    EXPECT_EQ(locations.files,
              (QStringList{QStringLiteral("/Users/u/Library/Safari/Bookmarks.plist"),
                           QStringLiteral("/Users/u/Library/Safari/CloudTabs.db"),
                           QStringLiteral("/Users/u/Library/Messages/chat.db"),
                           QStringLiteral("/Users/u/Library/Mail/V10/MailData/Envelope Index"),
                           QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db")}));
    EXPECT_EQ(locations.directory, QStringLiteral("/Library/Application Support/com.apple.TCC"));
}

TEST(FullDiskAccessProbe, AnswersFromTheFilesThatExist)
{
    struct Case {
        const char* name;
        QList<std::pair<int, Entry>> files;
        QStringList directoryEntries;
        bool granted;
    };
    // One candidate that opens is enough for access. If some exist and none opens, access is
    // denied whatever the directory holds; only when none exists does the directory decide, and it
    // grants as soon as it lists an entry.
    const Case cases[] = {
        {"bookmarks open", {{kBookmarks, Entry::readable}}, {}, true},
        {"bookmarks guarded", {{kBookmarks, Entry::unopenable}}, {}, false},
        {"a guarded file does not end the walk",
         {{kBookmarks, Entry::unopenable}, {kCloudTabs, Entry::unopenable}, {kMail, Entry::readable}},
         {},
         true},
        {"only the system database, guarded", {{kSystemDatabase, Entry::unopenable}}, {}, false},
        {"only messages, open", {{kMessages, Entry::readable}}, {}, true},
        {"guarded file outweighs a listable directory", {{kCloudTabs, Entry::unopenable}},
         {QStringLiteral("other.db")}, false},
        {"nothing exists and the directory is missing", {}, {}, false},
        {"nothing exists and the directory lists an entry", {}, {QStringLiteral("other.db")}, true},
        {"a hidden entry counts too", {}, {QStringLiteral(".journal")}, true},
        {"a dangling link does not exist", {{kBookmarks, Entry::danglingLink}}, {QStringLiteral("x")}, true},
    };
    for (const auto& c : cases) {
        // A new tree per case keeps files and sockets of one case out of the next.
        ProtectedTree tree;
        for (const auto& [index, entry] : c.files)
            tree.place(index, entry);
        for (const auto& name : c.directoryEntries)
            tree.placeInDirectory(name);
        EXPECT_EQ(probeProtectedFiles(tree.locations()), c.granted) << c.name;
    }

    // A directory that exists but lists nothing proves no access, the same answer as for a missing
    // one.
    ProtectedTree emptyDirectory;
    QDir().mkpath(emptyDirectory.locations().directory);
    EXPECT_FALSE(probeProtectedFiles(emptyDirectory.locations())) << "an empty directory";
}
