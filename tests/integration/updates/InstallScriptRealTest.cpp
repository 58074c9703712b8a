/*
 * Runs the generated install script for real and checks what it leaves on disk. A test makes an
 * installed folder and an image file, ties them together with values(), and has start() write the
 * script into the private folder and run it under zsh. The started program and the tests meet in
 * one record file, whose path travels through the environment, so an exact match of its content
 * shows which version started and how often. Mount points of the script are noted before it runs,
 * so that TearDown() can detach them before the temporary folder is deleted.
 */
#include "updates/InstallScript.h"

#include "support/QStringPrinting.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Gives an empty string when the program is not on the PATH; SetUp() relies on that to skip the
// test.
QString tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromUtf8(name));
}

// A program that cannot start, outlives the time limit, crashes or returns a non-zero code gives
// false in the same way. When the limit passes, the QProcess destructor kills the program, so
// nothing keeps running after the return.
bool run(const QString& program, const QStringList& arguments, int timeoutMs = 120000)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A missing file and an empty one both give an empty string, which lets a test poll the record
// file before the program has created it.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The kernel puts a space on both sides of the mount point in each line, so the added spaces keep
// a longer path with the same beginning from matching. A space inside a path is written there as
// \040, hence this is for paths without spaces.
bool isMounted(const QString& path)
{
    return readAll(QStringLiteral("/proc/self/mountinfo")).contains(QLatin1Char(' ') + path + QLatin1Char(' '));
}

// Real install-script runs: real squashfs images attached with squashfuse, real copies and
// renames, a real relaunch. The "application" is a small program that writes its version
// to a record file when started.
class InstallScriptRealTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here also keeps the test body from running. TearDown() still runs, and finds an
        // empty mountsToClean.
        for (const char* name : {"squashfuse", "mksquashfs", "fusermount3", "zsh", "setsid"})
            if (tool(name).isEmpty())
                GTEST_SKIP() << name << " is not installed";
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
            GTEST_SKIP() << "no /dev/fuse: images cannot be attached here";
        privateFolder = folder.filePath(QStringLiteral("private"));
        QDir().mkpath(privateFolder);
        record = folder.filePath(QStringLiteral("record"));
    }

    void TearDown() override
    {
        // Detaching has to happen here, because the folder member removes its whole tree when the
        // fixture is destroyed, and a mount still inside it would be in the way. Mounts the script
        // has already detached are passed over. The lazy umount takes over where fusermount3
        // fails, as it does for the tmpfs mount of the full-disk test.
        for (const QString& mount : mountsToClean)
            if (isMounted(mount))
                run(tool("fusermount3"), {QStringLiteral("-u"), mount}) || run(QStringLiteral("/usr/bin/umount"), {QStringLiteral("-l"), mount});
    }

    // The ASSERT macros return from this function alone, so a failure is recorded but the calling
    // test goes on.
    static void makeAppFolder(const QString& path, const QString& version, qsizetype payloadBytes = 0)
    {
        QDir().mkpath(path + QStringLiteral("/bin"));
        QDir().mkpath(path + QStringLiteral("/lib"));
        QDir().mkpath(path + QStringLiteral("/share/brindleaf"));
        QFile program(path + QStringLiteral("/bin/brindleaf"));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        // The program appends rather than overwrites: a second start would make the record
        // "2.0\n2.0\n", and the exact comparisons in the tests would fail.
        program.write("#!/bin/sh\necho " + version.toUtf8() + " >> \"$BRINDLEAF_TEST_RECORD\"\n");
        program.close();
        // Mode 0705: without the execute bits neither the script nor startsAs() could launch the
        // program.
        program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                               | QFileDevice::ExeOther);
        QFile info(path + QStringLiteral("/share/brindleaf/bundle-info.json"));
        ASSERT_TRUE(info.open(QIODevice::WriteOnly));
        info.write("{\"version\": \"" + version.toUtf8() + "\"}");
        if (payloadBytes > 0) {
            QFile payload(path + QStringLiteral("/lib/payload.bin"));
            ASSERT_TRUE(payload.open(QIODevice::WriteOnly));
            QByteArray block(1024 * 1024, Qt::Uninitialized);
            QRandomGenerator generator(11);
            // Writes whole blocks of 1 MiB, so a size that is no multiple is rounded up: 4 MiB
            // takes four blocks, 4 MiB plus one byte takes five. The fixed seed gives the same
            // payload on each run.
            for (qsizetype written = 0; written < payloadBytes; written += block.size()) {
                generator.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
                payload.write(block);
            }
        }
    }

    // A squashfs image holding Brindleaf.app of that version, stored without compression
    // so large payloads are quick to make.
    QString makeImage(const QString& version, qsizetype payloadBytes = 0)
    {
        // The contents of this folder become the root of the image, so Brindleaf.app lies at the
        // top level once the image is attached.
        const QString root = folder.filePath(QStringLiteral("image-") + version);
        makeAppFolder(root + QStringLiteral("/Brindleaf.app"), version, payloadBytes);
        const QString image = privateFolder + QStringLiteral("/Brindleaf-") + version + QStringLiteral(".sqfs");
        // Without -noappend, mksquashfs would add to an image already at that path instead of
        // starting over. EXPECT is used since ASSERT cannot return from a function with a result.
        EXPECT_TRUE(run(tool("mksquashfs"), {root, image, QStringLiteral("-noappend"), QStringLiteral("-all-root"), QStringLiteral("-quiet"),
                                             QStringLiteral("-noI"), QStringLiteral("-noD"), QStringLiteral("-noF"), QStringLiteral("-noX")}));
        return image;
    }

    // The mount point and the log have fixed names, so two runs in one test share them, and the
    // first must be detached before the second starts. The mount point is listed for cleaning
    // before anything is mounted, which covers a test that stops early.
    InstallScriptValues values(const QString& bundle, const QString& image)
    {
        InstallScriptValues v;
        QProcess gone;
        gone.start(QStringLiteral("/bin/true"));
        gone.waitForFinished();
        v.processId = gone.processId() > 0 ? gone.processId() : 999999;
        v.mountPoint = privateFolder + QStringLiteral("/brindleaf-update-mnt-1700000000");
        v.imagePath = image;
        v.bundlePath = bundle;
        v.logPath = privateFolder + QStringLiteral("/brindleaf-updater.log");
        mountsToClean.append(v.mountPoint);
        return v;
    }

    // Starts the script in a process group of its own, as the detached launch would.
    void start(QProcess& process, const InstallScriptValues& v)
    {
        const QString script = privateFolder + QStringLiteral("/") + installScriptFileName(v.processId);
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(installScriptText(v).toUtf8());
        // Closing flushes the text to disk; zsh opens the file right after and must find it
        // complete.
        file.close();
        auto environment = QProcessEnvironment::systemEnvironment();
        // The relaunched program inherits this through setsid, zsh and the script, and so finds
        // the record file.
        environment.insert(QStringLiteral("BRINDLEAF_TEST_RECORD"), record);
        process.setProcessEnvironment(environment);
        // With -w, setsid waits and passes on the exit code if it has to fork. It forks only when
        // it already leads a group, which a QProcess child does not, so the id QProcess reports is
        // also the id of the new group. Signalling the negative id depends on this.
        process.start(tool("setsid"), {QStringLiteral("-w"), tool("zsh"), script});
        ASSERT_TRUE(process.waitForStarted());
    }

    int runScript(const InstallScriptValues& v)
    {
        QProcess process;
        start(process, v);
        EXPECT_TRUE(process.waitForFinished(120000));
        return process.exitCode();
    }

    // The installed program starts and reports its version.
    bool startsAs(const QString& bundle, const QString& version)
    {
        // Lines from an earlier start would break the exact comparison below, so the record begins
        // anew.
        QFile::remove(record);
        QProcess program;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("BRINDLEAF_TEST_RECORD"), record);
        program.setProcessEnvironment(environment);
        program.start(bundle + QStringLiteral("/bin/brindleaf"), {});
        return program.waitForFinished(10000) && program.exitCode() == 0 && readAll(record) == version + QLatin1Char('\n');
    }

    // Returns the whole JSON text, not the bare number, so callers search it with contains().
    QString versionAt(const QString& bundle) { return readAll(bundle + QStringLiteral("/share/brindleaf/bundle-info.json")); }

    QTemporaryDir folder;
    QString privateFolder;
    QString record;
    QStringList mountsToClean;
};

} // namespace

// The whole road, with a folder name that holds every character a shell could stumble on.
TEST_F(InstallScriptRealTest, ReplacesTheFolderAndRelaunchesTheNewVersion)
{
    const QString bundle = folder.filePath(QStringLiteral("it's \"my\" $HOME; `apps` & more/Brindleaf.app"));
    makeAppFolder(bundle, QStringLiteral("1.0"));
    // Gives the installed folder an entry that the new image lacks. It would survive if the new
    // files were merely copied over the old ones.
    QFile::rename(bundle + QStringLiteral("/lib"), bundle + QStringLiteral("/old-only"));
    // A backup left by an interrupted earlier run is cleared first.
    makeAppFolder(bundle + QStringLiteral(".old"), QStringLiteral("0.9"));
    const InstallScriptValues v = values(bundle, makeImage(QStringLiteral("2.0")));

    EXPECT_EQ(runScript(v), 0) << readAll(v.logPath).toStdString();
    EXPECT_TRUE(versionAt(bundle).contains(QStringLiteral("2.0")));
    EXPECT_FALSE(QFileInfo::exists(bundle + QStringLiteral("/old-only"))); // a copy, not a merge
    // Polled because runScript() returns when the script ends, and the program it launched may not
    // have written its line by then.
    EXPECT_TRUE(waitUntil([&] { return readAll(record) == QStringLiteral("2.0\n"); }, 10000)) << readAll(record).toStdString();
    EXPECT_FALSE(QFileInfo::exists(v.backupPath()));
    EXPECT_FALSE(QFileInfo::exists(v.stagingPath()));
    EXPECT_FALSE(QFileInfo::exists(v.imagePath));
    EXPECT_FALSE(QFileInfo::exists(v.mountPoint));
    EXPECT_FALSE(isMounted(v.mountPoint));
}

TEST_F(InstallScriptRealTest, ImageThatCannotBeAttachedLeavesTheFolderAlone)
{
    const QString bundle = folder.filePath(QStringLiteral("Apps/Brindleaf.app"));
    makeAppFolder(bundle, QStringLiteral("1.0"));
    const QString image = privateFolder + QStringLiteral("/Brindleaf-2.0.sqfs");
    QFile garbage(image);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // These bytes are no squashfs image, so squashfuse has nothing to attach.
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    const InstallScriptValues v = values(bundle, image);

    EXPECT_NE(runScript(v), 0);
    EXPECT_TRUE(versionAt(bundle).contains(QStringLiteral("1.0")));
    EXPECT_FALSE(readAll(v.logPath).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(v.backupPath()));
    // The application stays closed; what is installed still starts.
    QThread::msleep(300);
    // The pause gives an unwanted relaunch time to write its line; an empty record read at once
    // would prove little. This check must precede startsAs(), which starts the program itself and
    // fills the record.
    EXPECT_TRUE(readAll(record).isEmpty());
    EXPECT_TRUE(startsAs(bundle, QStringLiteral("1.0")));
}

// The copy runs out of room: the installed folder was never touched, and it is relaunched.
TEST_F(InstallScriptRealTest, FailedCopyKeepsAndRelaunchesTheInstalledVersion)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a small file system for a full disk";
    const QString small = folder.filePath(QStringLiteral("small"));
    QDir().mkpath(small);
    ASSERT_TRUE(run(QStringLiteral("/usr/bin/mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                         QStringLiteral("size=2m"), QStringLiteral("tmpfs"), small}));
    // Covers a test that stops early; on the normal path the unmount at the end does the work.
    mountsToClean.append(small);
    const QString bundle = small + QStringLiteral("/Brindleaf.app");
    makeAppFolder(bundle, QStringLiteral("1.0"));
    // The 4 MiB payload cannot fit on the 2 MiB file system that holds the bundle. The image is
    // built in the private folder, outside that file system, so making it does not use up the
    // room.
    const InstallScriptValues v = values(bundle, makeImage(QStringLiteral("2.0"), 4 * 1024 * 1024));

    // Zero although nothing was updated: here the script ends by relaunching the installed
    // version, unlike the image that cannot be attached, where the code is non-zero and the
    // application stays closed.
    EXPECT_EQ(runScript(v), 0) << readAll(v.logPath).toStdString();
    EXPECT_TRUE(versionAt(bundle).contains(QStringLiteral("1.0")));
    EXPECT_TRUE(QFileInfo::exists(bundle + QStringLiteral("/bin/brindleaf")));
    EXPECT_TRUE(waitUntil([&] { return readAll(record) == QStringLiteral("1.0\n"); }, 10000)) << readAll(record).toStdString();
    EXPECT_FALSE(QFileInfo::exists(v.stagingPath()));
    EXPECT_FALSE(isMounted(v.mountPoint));
    run(QStringLiteral("/usr/bin/umount"), {small});
}

// The script is stopped in the middle of the copy, politely and not: the installed folder
// is whole either way and still starts.
TEST_F(InstallScriptRealTest, ScriptKilledHalfwayLeavesTheInstalledFolderWhole)
{
    // The 160 MiB payload keeps the copy busy long enough to be interrupted. Both rounds use this
    // one image, so the script must not delete it when it is stopped.
    const QString image = makeImage(QStringLiteral("2.0"), 160 * 1024 * 1024);
    for (int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        // The signal number keeps the rounds apart: SIGTERM is 15 and gives Apps15, SIGKILL is 9
        // and gives Apps9.
        const QString bundle = folder.filePath(QStringLiteral("Apps%1/Brindleaf.app").arg(signal));
        makeAppFolder(bundle, QStringLiteral("1.0"));
        InstallScriptValues v = values(bundle, image);
        QProcess process;
        start(process, v);
        // The payload lies in lib, so once that folder shows up in the staging path the copy has
        // begun and the large file is still to be finished.
        ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(v.stagingPath() + QStringLiteral("/lib")); }, 30000))
            << readAll(v.logPath).toStdString();
        // The whole group: zsh and the copy it runs.
        ::kill(-static_cast<pid_t>(process.processId()), signal);
        // The checks wait for the end of the process, since after SIGTERM the script still needs
        // time to clean up.
        ASSERT_TRUE(process.waitForFinished(60000));

        EXPECT_TRUE(versionAt(bundle).contains(QStringLiteral("1.0")));
        EXPECT_FALSE(QFileInfo::exists(v.backupPath()));
        if (signal == SIGTERM) {
            // Given the chance, the script also drops its half copy and detaches the image.
            EXPECT_FALSE(QFileInfo::exists(v.stagingPath()));
            EXPECT_FALSE(isMounted(v.mountPoint));
        }
        EXPECT_TRUE(startsAs(bundle, QStringLiteral("1.0")));
        // SIGKILL cannot be caught, so the script has no chance to clean up and the test does it.
        // The mount point is the same in each round, and a leftover mount would disturb one that
        // follows.
        if (isMounted(v.mountPoint))
            run(tool("fusermount3"), {QStringLiteral("-u"), v.mountPoint});
        QDir(v.stagingPath()).removeRecursively();
    }
}
