/*
 * Exercises the owner-only log file against a real temporary folder, so modes, links and fifos are
 * the file system's own. The first test goes through the log object, the others call the replace
 * and read functions with a path. What was written is checked through helpers that bypass the
 * tested code, so an error shared by its reader and writer would still show.
 */
#include "platform/linux/FilePrivilegedCommandLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Uses lstat, so a link reports its own mode and not its target's. The mask keeps the setuid,
// setgid and sticky bits, so 0600 matches only when none of them is set. A failed lookup gives 0,
// which cannot pass for 0600.
mode_t permissionsOf(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

// Returns void because ASSERT_TRUE needs that. A failed open ends this helper, not the test that
// called it.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray readFile(const QString& path)
{
    // The marker text keeps a file that cannot be opened apart from an empty one.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(PrivilegedCommandLogFile, IsCreatedPrivateAndReplacedWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brindleaf-osascript.log"));
    const auto log = platform::makeFilePrivilegedCommandLog(path);

    // Before the first write there is no value at all, which differs from the empty value expected
    // after clearing.
    EXPECT_FALSE(log->contents().has_value());
    log->replaceContents("a long first output\nwith two lines\n");
    EXPECT_EQ(permissionsOf(path), 0600u);
    EXPECT_EQ(log->contents(), QByteArray("a long first output\nwith two lines\n"));

    // Shorter than the first text on purpose: a write without truncation would leave the old tail
    // behind.
    log->replaceContents("short\n");
    EXPECT_EQ(readFile(path), QByteArray("short\n"));
    log->replaceContents({});
    EXPECT_EQ(log->contents(), QByteArray());
}

TEST(PrivilegedCommandLogFile, AnOwnFileLeftReadableByOthersIsMadePrivate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log"));
    writeFile(path, "old\n");
    // Set explicitly, as the mode given at creation depends on the umask of the test run.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);

    EXPECT_TRUE(platform::replaceOwnedPrivateFile(path, "new\n"));
    EXPECT_EQ(permissionsOf(path), 0600u);
    EXPECT_EQ(readFile(path), QByteArray("new\n"));
}

// Whatever someone planted at the log's place is neither written through nor read.
TEST(PrivilegedCommandLogFile, LeavesLinksFifosAndFoldersAlone)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("victim"));
    writeFile(target, "precious\n");

    struct Planted {
        const char* name;
        std::function<bool(const QString&)> plant;
    };
    const Planted planted[] = {
        {"link to a file", [&](const QString& p) { return QFile::link(target, p); }},
        {"dangling link", [&](const QString& p) { return QFile::link(dir.filePath(QStringLiteral("nowhere")), p); }},
        {"fifo", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
        {"folder", [](const QString& p) { return QDir().mkdir(p); }},
    };
    for (const auto& p : planted) {
        SCOPED_TRACE(p.name);
        // The row's name doubles as the file name, "dangling link" becoming "dangling-link", so
        // the rows do not collide in the shared folder.
        const QString path = dir.filePath(QString::fromLatin1(p.name).replace(QLatin1Char(' '), QLatin1Char('-')));
        ASSERT_TRUE(p.plant(path));
        // Opening a fifo normally waits for a process at the other end, so the refusal must also
        // come quickly.
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(platform::replaceOwnedPrivateFile(path, "secret output\n"));
        EXPECT_FALSE(platform::readOwnedPrivateFile(path).has_value());
        EXPECT_LT(clock.elapsed(), 2000);
    }
    // Following the first link would have changed the target, and creating through the dangling
    // one would have made "nowhere".
    EXPECT_EQ(readFile(target), QByteArray("precious\n"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("nowhere"))));
}
