/*
 * Tests the shell script that mounts an NTFS volume, first as text and then by running it. The
 * text tests compare the script with the expected lines and check how the device, folder name,
 * label and options are derived from a volume. The shell tests write recorder programs into a
 * temporary folder, pass their paths in as the tools and let /bin/sh run the script; the recorded
 * calls show which tools ran, in what order and with which arguments. No real mount takes place,
 * and the recorders' results are steered through two small files and the environment.
 */
#include "support/QStringPrinting.h"
#include "services/ntfs/NTFSMountScript.h"

#include "platform/ProcessRunner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fixed paths, so that the script text can be compared exactly. They hold no character special to
// a shell and therefore appear unquoted in the script.
platform::ToolTable linuxTools()
{
    return {.umount = QStringLiteral("/usr/bin/umount"),
            .diskutil = QStringLiteral("/opt/brindleaf/bin/brindleaf-diskutil"),
            .mkdir = QStringLiteral("/usr/bin/mkdir"),
            .chown = QStringLiteral("/usr/bin/chown"),
            .chmod = QStringLiteral("/usr/bin/chmod"),
            .sleep = QStringLiteral("/usr/bin/sleep"),
            .findmnt = QStringLiteral("/usr/bin/findmnt")};
}

// The device name sdb1 matters twice: it gives /dev/sdb1, and it is the fallback folder name when
// the volume has no name.
DiskVolume volumeNamed(const QString& name, std::optional<QString> mountPoint = std::nullopt)
{
    return DiskVolume({.id = QStringLiteral("v"), .bsdName = QStringLiteral("sdb1"), .name = name,
                       .fileSystem = FileSystemFormat::ntfs, .mountPoint = std::move(mountPoint)});
}

} // namespace

TEST(NTFSMountScript, IsBuiltLineByLineWithTheToolTablePaths)
{
    // A null go-nfsv4 path does not drop the export line; the variable is still exported, with an
    // empty quoted value.
    const QString script = buildNTFSMountScript({.tools = linuxTools(),
                                                 .goNfsv4Path = QString(),
                                                 .ntfs3gPath = QStringLiteral("/usr/bin/ntfs-3g"),
                                                 .ntfsfixPath = QStringLiteral("/usr/bin/ntfsfix"),
                                                 .device = QStringLiteral("/dev/sdb1"),
                                                 .mountPoint = QStringLiteral("/media/u/My Disk"),
                                                 .options = QStringLiteral("rw,uid=1000"),
                                                 .uid = 1000,
                                                 .gid = 100});
    // Both unmount commands end in "|| true" because they fail when nothing is mounted, and
    // findmnt then decides whether the device is really free. The exit sits in a function called
    // without a subshell, so it ends the whole script with 16. If the first mount works, the outer
    // if yields status 0; otherwise the second ntfs-3g is the last command run, and its status
    // becomes the script's.
    const QStringList expected{
        "export FUSE_NFSSRV_PATH=''",
        "unmount_vol() {",
        "    /usr/bin/umount '/media/u/My Disk' 2>/dev/null || true",
        "    /opt/brindleaf/bin/brindleaf-diskutil unmount '/dev/sdb1' 2>/dev/null || true",
        "    if /usr/bin/findmnt --source '/dev/sdb1' >/dev/null 2>&1; then",
        "        echo 'brindleaf: the volume is in use; nothing was changed'",
        "        exit 16",
        "    fi",
        "}",
        "unmount_vol",
        "/usr/bin/mkdir -p '/media/u/My Disk'",
        "/usr/bin/chown 1000:100 '/media/u/My Disk'",
        "/usr/bin/chmod 777 '/media/u/My Disk'",
        "if ! '/usr/bin/ntfs-3g' -o 'rw,uid=1000' '/dev/sdb1' '/media/u/My Disk' </dev/null; then",
        "    if [ -n '/usr/bin/ntfsfix' ] && [ -x '/usr/bin/ntfsfix' ]; then",
        "        '/usr/bin/ntfsfix' -d '/dev/sdb1' || true",
        "        /usr/bin/sleep 0.3",
        "    fi",
        "    unmount_vol",
        "    /usr/bin/mkdir -p '/media/u/My Disk'",
        "    /usr/bin/chown 1000:100 '/media/u/My Disk'",
        "    /usr/bin/chmod 777 '/media/u/My Disk'",
        "    '/usr/bin/ntfs-3g' -o 'rw,uid=1000' '/dev/sdb1' '/media/u/My Disk' </dev/null",
        "fi",
    };
    const QStringList lines = script.split(QLatin1Char('\n'));
    // The sizes must agree before the loop, which indexes both lists with the same i; ASSERT stops
    // here and prints the script instead of reading past the shorter list.
    ASSERT_EQ(lines.size(), expected.size()) << script.toStdString();
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    // A final line break would also have appeared above as a 25th, empty element, since split
    // keeps empty parts.
    EXPECT_FALSE(script.endsWith(QLatin1Char('\n')));
}

TEST(NTFSMountScript, ToolPathsThatAShellWouldSplitAreQuoted)
{
    auto tools = linuxTools();
    tools.diskutil = QStringLiteral("/home/u/My Apps/bin/brindleaf-diskutil");
    // The fields left out keep their defaults, which is enough here because only one line of the
    // script is examined.
    const QString script = buildNTFSMountScript({.tools = tools, .ntfs3gPath = QStringLiteral("/usr/bin/ntfs-3g"),
                                                 .device = QStringLiteral("/dev/sdb1"),
                                                 .mountPoint = QStringLiteral("/media/u/X")});
    // Index 3 is the second command of unmount_vol, after the export, the function header and the
    // umount line. The blank in "My Apps" would otherwise make the shell look for a program called
    // /home/u/My.
    EXPECT_EQ(script.split(QLatin1Char('\n'))[3],
              QStringLiteral("    '/home/u/My Apps/bin/brindleaf-diskutil' unmount '/dev/sdb1' 2>/dev/null || true"));
}

// The base is the folder name and may keep blanks and commas; the label goes into a
// comma-separated option list and may not. For "Photos/2024, Trip A" the slash becomes an
// underscore in both, and the label also replaces the comma and the blank after it, which gives
// the double underscore in "2024__Trip".
TEST(NTFSMountScript, TargetFollowsTheVolumeName)
{
    struct Case {
        const char* name;
        std::optional<QString> mountPoint;
        const char* base;
        const char* label;
        const char* expectedMountPoint;
    };
    const Case cases[] = {
        {"Backup", std::nullopt, "Backup", "Backup", "/media/tester/Backup"},
        // Slashes would add folders; blanks and commas would split ntfs-3g's option list.
        {"Photos/2024, Trip A", std::nullopt, "Photos_2024, Trip A", "Photos_2024__Trip_A", "/media/tester/Photos_2024, Trip A"},
        {"Bob's Disk", std::nullopt, "Bob's Disk", "Bob's_Disk", "/media/tester/Bob's Disk"},
        {"", std::nullopt, "sdb1", "sdb1", "/media/tester/sdb1"},
        // "." and ".." must not name the volumes folder or its parent.
        {"..", std::nullopt, "__", "__", "/media/tester/__"},
        {".", std::nullopt, "_", "_", "/media/tester/_"},
        // The volume's own mount point wins over the name.
        {"Backup", QStringLiteral("/media/tester/Backup 1"), "Backup", "Backup", "/media/tester/Backup 1"},
        {"Backup", QString(), "Backup", "Backup", "/media/tester/Backup"},
    };
    // An optional that holds an empty string, as in the last case, counts as no mount point, so
    // the path is again built from the volumes folder and the base.
    for (const auto& c : cases) {
        const auto target = ntfsMountTarget(volumeNamed(QString::fromUtf8(c.name), c.mountPoint), QStringLiteral("/media/tester"));
        EXPECT_EQ(target.device, QStringLiteral("/dev/sdb1"));
        EXPECT_EQ(target.base, QString::fromUtf8(c.base)) << c.name;
        EXPECT_EQ(target.volumeLabel, QString::fromUtf8(c.label)) << c.name;
        EXPECT_EQ(target.mountPoint, QString::fromUtf8(c.expectedMountPoint)) << c.name;
    }
    // The apostrophe in the label stays as it is: the options are a plain value here, and quoting
    // for the shell is left to the script builder.
    EXPECT_EQ(ntfsMountOptions(501, 20, QStringLiteral("Bob's_Disk")),
              QStringLiteral("rw,nodev,nosuid,allow_other,recover,remove_hiberfile,uid=501,gid=20,umask=000,volname=Bob's_Disk"));
}

// The script run by a real shell, with every tool replaced by a recorder: what each tool
// receives must be exactly the value that went in, whatever characters it holds.
class NTFSMountScriptInShell : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so no script runs
        // without its recorders.
        ASSERT_TRUE(folder.isValid());
        recordPath = folder.filePath(QStringLiteral("calls"));
        // Each call is written as its name and its arguments, each argument in brackets;
        // ntfs-3g fails as many times as the "failures" file says.
        const QByteArray recorder = "#!/bin/sh\n"
                                    "{ printf '%s' \"${0##*/}\"; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; echo; } >> \"$RECORD\"\n"
                                    "if [ \"${0##*/}\" = ntfs-3g ] && [ -s \"$FAILURES\" ]; then\n"
                                    "  n=$(cat \"$FAILURES\"); if [ \"$n\" -gt 0 ]; then echo $((n - 1)) > \"$FAILURES\"; exit 7; fi\n"
                                    "fi\n"
                                    // findmnt finds the device only while the test says it is in use.
                                    "if [ \"${0##*/}\" = findmnt ]; then [ -e \"$IN_USE\" ]; exit $?; fi\n"
                                    "exit 0\n";
        // One script text serves all nine tools, because it takes its name from the last part of
        // the path it was started by. The call is recorded before the failure check, so a failing
        // ntfs-3g leaves a line as well. With "2" in the failures file the first call writes 1 and
        // exits 7, the second writes 0 and exits 7, and a third would succeed.
        for (const char* tool : {"umount", "brindleaf-diskutil", "mkdir", "chown", "chmod", "sleep", "ntfs-3g", "ntfsfix", "findmnt"}) {
            QFile file(folder.filePath(QLatin1String(tool)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(recorder);
            // The file has to be closed before the shell starts it: the text must be flushed, and
            // Linux refuses to execute a file that is still open for writing.
            file.close();
            // The execute bit is needed to start the tool by its path, and the script also tests
            // ntfsfix with -x before using it.
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }

    // Full paths into the temporary folder, so the script cannot reach the system's own umount or
    // chown through the search path. The recorded sleep returns at once, which keeps the tests
    // fast.
    platform::ToolTable recorderTools() const
    {
        return {.umount = folder.filePath(QStringLiteral("umount")),
                .diskutil = folder.filePath(QStringLiteral("brindleaf-diskutil")),
                .mkdir = folder.filePath(QStringLiteral("mkdir")),
                .chown = folder.filePath(QStringLiteral("chown")),
                .chmod = folder.filePath(QStringLiteral("chmod")),
                .sleep = folder.filePath(QStringLiteral("sleep")),
                .findmnt = folder.filePath(QStringLiteral("findmnt"))};
    }

    // Runs the script; returns its exit status and the recorded calls.
    std::pair<int, QStringList> run(const NTFSMountScriptInput& input, int ntfs3gFailures, QString* output = nullptr)
    {
        // Written anew for each run, because the ntfs-3g recorder counts the number down in place.
        QFile failures(folder.filePath(QStringLiteral("failures")));
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that returns a pair.
        EXPECT_TRUE(failures.open(QIODevice::WriteOnly));
        failures.write(QByteArray::number(ntfs3gFailures));
        failures.close();
        // The recorders append, so the calls of an earlier run in the same test would otherwise
        // come first in the list.
        QFile::remove(recordPath);
        // The script is handed over as one argument after -c, so the only shell parsing is that of
        // the script itself. The recorders learn their file paths from the environment, which
        // leaves their arguments free for the values under test.
        const auto result = platform::ProcessRunner::shared()->run(
            {.program = QStringLiteral("/bin/sh"),
             .arguments = {QStringLiteral("-c"), buildNTFSMountScript(input)},
             .captureOutput = true,
             .environment = {{QStringLiteral("RECORD"), recordPath},
                             {QStringLiteral("FAILURES"), failures.fileName()},
                             {QStringLiteral("IN_USE"), folder.filePath(QStringLiteral("in-use"))}}});
        if (output)
            *output = QString::fromUtf8(result.standardOutput);
        QFile record(recordPath);
        // No record file means that no tool was called, which is an empty list and not an error.
        if (!record.open(QIODevice::ReadOnly))
            return {result.exitStatus, {}};
        // SkipEmptyParts drops the empty piece after the last line break. The record holds one
        // call per line, so an argument with a line break in it would be split into two entries.
        return {result.exitStatus, QString::fromUtf8(record.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)};
    }

    NTFSMountScriptInput inputFor(const QString& mountPoint, const QString& options, bool withNtfsfix) const
    {
        // Without ntfsfix the path is empty, and the script's -n test then skips the repair
        // together with its pause.
        return {.tools = recorderTools(),
                .goNfsv4Path = QString(),
                .ntfs3gPath = folder.filePath(QStringLiteral("ntfs-3g")),
                .ntfsfixPath = withNtfsfix ? folder.filePath(QStringLiteral("ntfsfix")) : QString(),
                .device = QStringLiteral("/dev/sdb1"),
                .mountPoint = mountPoint,
                .options = options,
                .uid = 1000,
                .gid = 1000};
    }

    QTemporaryDir folder;
    QString recordPath;
};

TEST_F(NTFSMountScriptInShell, EveryValueReachesItsToolUnchanged)
{
    // The names cover what breaks naive quoting: single and double quotes, two apostrophes in a
    // row, command substitution in both spellings, separators, a backslash and no name at all.
    const char* names[] = {"Plain", "Bob's Disk", "it''s", "a 'quoted' \"name\"", "Photos_2024, Trip", "$(touch pwned) `id` ;|&",
                           "back\\slash", ""};
    for (const char* raw : names) {
        // The expected values are taken from the target and not from the raw name, because the
        // name is cleaned first; the empty name, for example, arrives as sdb1.
        const auto target = ntfsMountTarget(volumeNamed(QString::fromUtf8(raw)), QStringLiteral("/media/tester"));
        const QString options = ntfsMountOptions(1000, 1000, target.volumeLabel);
        const auto [status, calls] = run(inputFor(target.mountPoint, options, true), 0);
        EXPECT_EQ(status, 0) << raw;
        const QString mp = QStringLiteral("[%1]").arg(target.mountPoint);
        // With no failures ordered the script ends after the first ntfs-3g, so ntfsfix must be
        // absent although its path was given.
        const QStringList expected{
            QStringLiteral("umount ") + mp,
            QStringLiteral("brindleaf-diskutil [unmount] [/dev/sdb1]"),
            QStringLiteral("findmnt [--source] [/dev/sdb1]"),
            QStringLiteral("mkdir [-p] ") + mp,
            QStringLiteral("chown [1000:1000] ") + mp,
            QStringLiteral("chmod [777] ") + mp,
            QStringLiteral("ntfs-3g [-o] [%1] [/dev/sdb1] ").arg(options) + mp,
        };
        EXPECT_EQ(calls, expected) << raw;
    }
    // Had the shell evaluated the $(touch pwned) name, the file would have been left in the
    // working directory.
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));
}

TEST_F(NTFSMountScriptInShell, AFailedFirstMountIsRepairedAndTriedOnce)
{
    struct Case {
        const char* what;
        bool withNtfsfix;
        int failures;
        bool succeeds;
    };
    // One ordered failure hits only the first mount, so the second decides for success. Two
    // failures use up both attempts, and the script passes on the second one's status.
    const Case cases[] = {
        {"repair, then the second mount works", true, 1, true},
        {"both mounts fail: the script fails", true, 2, false},
        {"no ntfsfix: no repair, still a second mount", false, 1, true},
    };
    for (const auto& c : cases) {
        const auto [status, calls] = run(inputFor(QStringLiteral("/media/tester/X"), QStringLiteral("rw"), c.withNtfsfix), c.failures);
        EXPECT_EQ(status == 0, c.succeeds) << c.what;
        QStringList expected{
            "umount [/media/tester/X]", "brindleaf-diskutil [unmount] [/dev/sdb1]", "findmnt [--source] [/dev/sdb1]",
            "mkdir [-p] [/media/tester/X]", "chown [1000:1000] [/media/tester/X]", "chmod [777] [/media/tester/X]",
            "ntfs-3g [-o] [rw] [/dev/sdb1] [/media/tester/X]"};
        // The repair and the pause share one condition, so they appear or disappear together: 16
        // calls with ntfsfix, 14 without.
        if (c.withNtfsfix)
            expected += QStringList{"ntfsfix [-d] [/dev/sdb1]", "sleep [0.3]"};
        // The second attempt repeats the whole preparation, including the findmnt check, since the
        // failed mount or the repair may have changed the state of the device.
        expected += QStringList{
            "umount [/media/tester/X]", "brindleaf-diskutil [unmount] [/dev/sdb1]", "findmnt [--source] [/dev/sdb1]",
            "mkdir [-p] [/media/tester/X]", "chown [1000:1000] [/media/tester/X]", "chmod [777] [/media/tester/X]",
            "ntfs-3g [-o] [rw] [/dev/sdb1] [/media/tester/X]"};
        EXPECT_EQ(calls, expected) << c.what;
    }
}

// A program uses the volume: its mount stays, and nothing else touches the device (no
// repair of a device the driver still writes to, no second mount beside it).
TEST_F(NTFSMountScriptInShell, AVolumeInUseStopsTheScriptBeforeAnythingChanges)
{
    // Only the existence of this file matters: the findmnt recorder answers with status 0 while it
    // is there, which the script reads as still mounted.
    QFile inUse(folder.filePath(QStringLiteral("in-use")));
    ASSERT_TRUE(inUse.open(QIODevice::WriteOnly));
    inUse.close();
    QString output;
    // One ntfs-3g failure is ordered too, but it plays no part, because the script exits before it
    // reaches the mount.
    const auto [status, calls] = run(inputFor(QStringLiteral("/media/tester/X"), QStringLiteral("rw"), true), 1, &output);
    EXPECT_EQ(status, kNTFSMountScriptBusyStatus);
    // The status alone could come from some other command, so the busy line is looked for in the
    // captured output as well.
    EXPECT_TRUE(output.contains(kNTFSMountScriptBusyLine));
    EXPECT_EQ(calls, (QStringList{"umount [/media/tester/X]", "brindleaf-diskutil [unmount] [/dev/sdb1]",
                                  "findmnt [--source] [/dev/sdb1]"}));
}

TEST_F(NTFSMountScriptInShell, AnNtfsfixThatCannotRunIsSkipped)
{
    auto input = inputFor(QStringLiteral("/media/tester/X"), QStringLiteral("rw"), true);
    // The path is not empty, so it passes the -n test, but no such file exists and -x turns it
    // down. The script then goes straight to the second mount.
    input.ntfsfixPath = folder.filePath(QStringLiteral("missing-ntfsfix"));
    const auto [status, calls] = run(input, 1);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(calls.join(QLatin1Char('\n')).contains(QLatin1String("ntfsfix")));
    // Two identical calls: the first fails as ordered, the second succeeds and gives the status 0
    // checked above.
    EXPECT_EQ(calls.count(QStringLiteral("ntfs-3g [-o] [rw] [/dev/sdb1] [/media/tester/X]")), 2);
}
