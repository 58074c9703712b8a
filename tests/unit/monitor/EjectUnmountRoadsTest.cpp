/*
 * Runs eject_worker::unmountVolume against scripted tools and checks which steps it takes, what it
 * answers and what it logs. The command hook and the desktop ejector's handler append to one
 * shared list, so the order across the two can be compared as plain text. A run needs its mount
 * table, its failing and hanging commands and the ejector's answer in place before the worker is
 * called. Further tests cover the blocker lookup, the removal of temporary mount folders and the
 * quoting of the root command, which is also tried in a real shell.
 */
#include "ReadWriteEjectFixture.h"

#include "monitor/EjectUnmountWorker.h"
#include "platform/VolumePaths.h"

#include <QProcess>

#include <mutex>

using eject_worker::UnmountOutcome;
using eject_worker::UnmountRequest;

namespace {

// The unmount worker on its own: which steps run, in which order, with which time-outs,
// and what it answers. The mount path is a real folder, so the blocker lookup runs.
class EjectUnmountRoadsTest : public ReadWriteEjectFixture {
protected:
    void SetUp() override
    {
        ReadWriteEjectFixture::SetUp();
        ASSERT_TRUE(volumeFolder.isValid());
        path = volumeFolder.path();
        setOnCommand([this](const platform::ProcessRequest& r) {
            // A sudo call is cut down to its sixth argument, the command line for the root shell,
            // so a step reads "root: '/tools/umount' -f ..." without sudo's own options. With
            // fewer arguments value(5) gives an empty string instead of failing.
            QString line = r.program == tools->sudo ? QStringLiteral("root: ") + r.arguments.value(5)
                                                    : (QStringList{r.program} + r.arguments).join(QLatin1Char(' '));
            // The time-out is part of the recorded text, so a changed limit fails the comparison
            // too. The expected root steps have no such suffix, which means they must run without
            // a time-out.
            if (r.timeout)
                line += QStringLiteral(" (%1 ms)").arg(r.timeout->count());
            record(line);
        });
        // Reads ejectorSucceeds at the moment of the call, so a table row can change the answer
        // without installing a new handler.
        ejector->setHandler([this](const QString& mountPath) {
            record(QStringLiteral("workspace eject ") + mountPath);
            return ejectorSucceeds;
        });
    }

    void record(const QString& step)
    {
        // Guards the list against hooks called from different threads; the tests read it without
        // the lock, once the worker has returned.
        std::lock_guard lock(stepsMutex);
        steps.append(step);
    }

    // The source matters as much as the path: if it is not the volume's own device, the worker is
    // expected to do nothing at all.
    void mountedAs(const QString& type, const QString& source)
    {
        mountTable->setEntries({{.id = 2, .source = source, .mountPoint = path, .fileSystemType = type}});
    }

    QTemporaryDir volumeFolder;
    QString path;
    bool ejectorSucceeds = true;
    std::mutex stepsMutex;
    QStringList steps;
};

// One kind of mount with its scripted failures and the steps it must take. The strings keep "%1"
// as a placeholder because the temporary folder's path is known only when the test runs.
struct RoadCase {
    const char* label;
    bool isNetworkShare;
    bool isFuseMount;
    QString bsdName;
    QString mountType; // what the mount table says is mounted at the path
    QString mountSource; // ... and from where; empty: the volume's own device
    bool ejectorSucceeds;
    QStringList failing;  // command-line prefixes that exit non-zero; "%1" is the path
    QStringList hanging;  // ... that the runner ends at their time-out
    QStringList expectedSteps;
    bool ejected;
};

// Closes the roads on which every unmount attempt failed. It must stay above kRoads: both are
// initialised at start-up in order of definition, and the rows copy this string.
const QString kLsof = QStringLiteral("/tools/lsof -n -P -F pcn -- %1 (3000 ms)");

// The quotes in a failing prefix matter: "'/tools/umount'" hits the root command line, while
// "/tools/umount" hits the direct call. "/tools/diskutil unmount" covers the forced variant as
// well, but "/tools/diskutil unmount %1" does not. Whether root may use -f follows the type in the
// mount table, not isFuseMount: the fuseblk row with isFuseMount false expects no -f.
const RoadCase kRoads[] = {
    {"another volume goes through the desktop's eject first",
     false, false, "sdc1", "vfat", "", true, {}, {},
     {"workspace eject %1"}, true},
    {"another volume falls back to the disk utility's unmount",
     false, false, "sdc1", "vfat", "", false, {}, {},
     {"workspace eject %1", "/tools/diskutil unmount %1 (5000 ms)"}, true},
    {"another volume that nothing unmounts ends with the forced root unmount and the lookup",
     false, false, "sdc1", "vfat", "", false, {"/tools/diskutil unmount", "'/tools/umount'"}, {},
     {"workspace eject %1", "/tools/diskutil unmount %1 (5000 ms)", "root: '/tools/umount' -f '%1'", kLsof}, false},
    {"a busy FUSE file system is never force-unmounted: that would cut it off from its driver",
     false, false, "sdc1", "fuseblk", "", false, {"/tools/diskutil unmount", "'/tools/umount'"}, {},
     {"workspace eject %1", "/tools/diskutil unmount %1 (5000 ms)", "root: '/tools/umount' '%1'", kLsof}, false},
    {"a network share tries the disk utility, umount, the forced disk utility, the desktop and root",
     true, false, "", "cifs", "", false, {"/tools/diskutil unmount", "/tools/umount", "'/tools/umount'"}, {},
     {"/tools/diskutil unmount %1 (5000 ms)", "/tools/umount %1 (4000 ms)", "/tools/diskutil unmount force %1 (5000 ms)",
      "workspace eject %1", "root: '/tools/umount' -f '%1'", kLsof},
     false},
    {"a disk utility unmount ended at its time-out lets the next step run",
     true, false, "", "nfs4", "", true, {}, {"/tools/diskutil unmount %1"},
     {"/tools/diskutil unmount %1 (5000 ms)", "/tools/umount %1 (4000 ms)"}, true},
    {"an engine mount is unmounted directly, then its device ejected",
     false, true, "sdb1", "fuseblk", "", true, {}, {},
     {"/tools/umount %1 (4000 ms)", "/tools/diskutil eject /dev/sdb1 (4000 ms)"}, true},
    {"an engine mount falls back to the forced disk utility; a failed device eject does not matter",
     false, true, "sdb1", "fuseblk", "", true, {"/tools/umount", "/tools/diskutil eject"}, {},
     {"/tools/umount %1 (4000 ms)", "/tools/diskutil unmount force %1 (5000 ms)", "/tools/diskutil eject /dev/sdb1 (4000 ms)"},
     true},
    {"an engine mount that nothing unmounts is not ejected and its device is left alone",
     false, true, "sdb1", "fuseblk", "", true, {"/tools/umount", "/tools/diskutil unmount", "'/tools/umount'"}, {},
     {"/tools/umount %1 (4000 ms)", "/tools/diskutil unmount force %1 (5000 ms)", "root: '/tools/umount' '%1'", kLsof},
     false},
    {"another drive mounted over the folder meanwhile is not taken down in the volume's place",
     false, false, "sdc1", "exfat", "/dev/sdd1", true, {}, {},
     {}, false},
    {"an engine mount without a device name skips the device eject",
     false, true, "", "fuse", "", true, {}, {},
     {"/tools/umount %1 (4000 ms)"}, true},
};

} // namespace

// Compares the complete step list of each row, so an extra, missing or reordered step fails as
// well as a wrong answer.
TEST_F(EjectUnmountRoadsTest, EachKindOfMountTakesItsRoad)
{
    for (const auto& c : kRoads) {
        SCOPED_TRACE(c.label);
        // The rows share one fixture, so the steps of the row before have to go first.
        steps.clear();
        // An explicit source wins; otherwise "sdc1" becomes "/dev/sdc1", and a row without a
        // device name gets the share's address, even the FUSE one.
        mountedAs(c.mountType, !c.mountSource.isEmpty() ? c.mountSource
                               : c.bsdName.isEmpty() ? QStringLiteral("//nas/share")
                                                     : QStringLiteral("/dev/") + c.bsdName);
        ejectorSucceeds = c.ejectorSucceeds;
        QStringList failing, hanging, expected;
        // Takes the text by value because replace changes the string in place, and the table is
        // const.
        const auto withPath = [this](QString text) { return text.replace(QStringLiteral("%1"), path); };
        for (const auto& f : c.failing)
            failing.append(withPath(f));
        for (const auto& h : c.hanging)
            hanging.append(withPath(h));
        for (const auto& e : c.expectedSteps)
            expected.append(withPath(e));
        // Both lists are set even when empty, so that a row runs with its own failures and not
        // those of the row before.
        failCommands(failing);
        hangCommands(hanging);

        const auto outcome = eject_worker::unmountVolume(
            {.isNetworkShare = c.isNetworkShare, .mountPath = path, .isFuseMount = c.isFuseMount, .bsdName = c.bsdName});

        EXPECT_EQ(steps, expected);
        EXPECT_EQ(outcome.ejected, c.ejected);
        // Holds for the rows that reach the lookup too, since this test scripts no process that
        // holds the folder.
        EXPECT_FALSE(outcome.blocker);
    }
}

// The lookup is the last resort, so the desktop, the disk utility and root all have to fail before
// a blocker can be reported.
TEST_F(EjectUnmountRoadsTest, WhenEverythingFailsTheLookupNamesTheBlocker)
{
    mountedAs(QStringLiteral("vfat"), QStringLiteral("/dev/sdc1"));
    ejectorSucceeds = false;
    failCommands({QStringLiteral("/tools/diskutil"), QStringLiteral("'/tools/umount'")});
    // Differs from the test's own process id. No such process has to run, because both the lsof
    // output and the process details are scripted.
    const qint32 pid = static_cast<qint32>(QCoreApplication::applicationPid()) + 1;
    // One field a line, led by its letter, as lsof prints for "-F pcn": p for the process id, c
    // for the command, n for the file. Process 4321 would give "p4321", "cvim" and
    // "n<path>/notes.txt".
    setLsofOutput(QStringLiteral("p%1\ncvim\nn%2/notes.txt\n").arg(pid).arg(path).toUtf8());
    inspector->setProcess(pid, {.identity = {.name = QStringLiteral("vim")}, .heldPaths = QStringList{path + "/notes.txt"}});

    // The device name has to match the /dev/sdc1 of the mount table, or the worker would stop
    // before its first step and never look for a blocker.
    const auto outcome = eject_worker::unmountVolume({.mountPath = path, .bsdName = QStringLiteral("sdc1")});

    EXPECT_FALSE(outcome.ejected);
    // Fatal, because the lines below dereference the optional.
    ASSERT_TRUE(outcome.blocker);
    EXPECT_EQ(outcome.blocker->pid, pid);
    EXPECT_EQ(outcome.blocker->appName, QStringLiteral("vim"));
    EXPECT_EQ(outcome.blocker->openFilePath, path + "/notes.txt");
}

namespace {

// What the monitor's log category says while it is installed.
class MonitorLogCapture {
public:
    // Qt's message handler is a plain function without a context pointer, so the state is static
    // and only one capture may be alive at a time.
    MonitorLogCapture() { s_previous = qInstallMessageHandler(&MonitorLogCapture::handle); }
    ~MonitorLogCapture() { qInstallMessageHandler(s_previous); }
    QStringList lines() const
    {
        std::lock_guard lock(s_mutex);
        return s_lines;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        // Messages of other categories are dropped, not handed to the previous handler, so they
        // stay out of the output while the capture lives.
        if (QLatin1String(context.category) != QLatin1String("brindleaf.monitor"))
            return;
        // Qt calls the handler on whichever thread logs, so the lines need the lock.
        std::lock_guard lock(s_mutex);
        s_lines.append(message);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline std::mutex s_mutex;
    static inline QStringList s_lines;
};

} // namespace

TEST_F(EjectUnmountRoadsTest, AFailedRoadLogsEachStepWithWhyItFailedAndNeverThePassword)
{
    mountedAs(QStringLiteral("cifs"), QStringLiteral("//nas/share"));
    ejectorSucceeds = false;
    // The forced disk utility call exits non-zero while the unforced one hangs, so two calls of
    // the same tool must be logged with different reasons: "exit status 1" and "timed out".
    failCommands({QStringLiteral("/tools/umount"), QStringLiteral("/tools/diskutil unmount force"), QStringLiteral("'/tools/umount'")});
    hangCommands({QStringLiteral("/tools/diskutil unmount ") + path});
    // Lives until the test returns, so the previous handler comes back even when an assertion ends
    // the test early.
    MonitorLogCapture log;

    const auto outcome = eject_worker::unmountVolume({.isNetworkShare = true, .mountPath = path});

    ASSERT_FALSE(outcome.ejected);
    const QString text = log.lines().join(QLatin1Char('\n'));
    for (const char* expected : {"disk utility unmount failed: timed out", "plain unmount failed: exit status 1",
                                 "disk utility forced unmount failed: exit status 1", "device eject failed",
                                 "administrator unmount failed", "no process holding the volume was found"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("secret"))) << "the password answered in the alert";
}

// The commands only pretend to unmount and the folder is an ordinary one throughout, so if it
// disappears, the worker removed it.
TEST_F(EjectUnmountRoadsTest, TheTemporaryFolderGoesOnlyWhenEmptyAndOnlyAfterTheUnmount)
{
    const QString root = platform::temporaryMountRoot();
    // Remembered so that the end of the test removes the root only if it was not there before.
    const bool rootExisted = QFileInfo::exists(root);
    const struct {
        const char* label;
        bool underTemporaryRoot;
        bool unmountWorks;
        bool fileInside;
        bool removed;
    } cases[] = {
        {"an empty folder of the temporary root after the unmount", true, true, false, true},
        {"a folder that still holds something is somebody's data", true, true, true, false},
        {"nothing goes when the unmount failed", true, false, false, false},
        {"a mount elsewhere keeps its folder", false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir elsewhere;
        // The process id keeps test runs that go on at the same time out of each other's folder.
        const QString folder = c.underTemporaryRoot
                                   ? platform::temporaryMountRootPrefix() + QStringLiteral("eject-test-") + QString::number(QCoreApplication::applicationPid())
                                   : elsewhere.path();
        ASSERT_TRUE(QDir().mkpath(folder));
        if (c.fileInside) {
            QFile file(folder + QStringLiteral("/kept.txt"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // The three prefixes cover every unmount attempt on the FUSE road; with one left out, a
        // fallback would succeed and the case would no longer be a failed unmount.
        failCommands(c.unmountWorks ? QStringList{}
                                    : QStringList{QStringLiteral("/tools/umount"), QStringLiteral("/tools/diskutil unmount"),
                                                  QStringLiteral("'/tools/umount'")});

        const auto outcome = eject_worker::unmountVolume(
            {.mountPath = folder, .isFuseMount = true, .bsdName = QStringLiteral("sdb1")});

        EXPECT_EQ(outcome.ejected, c.unmountWorks);
        EXPECT_EQ(!QFileInfo::exists(folder), c.removed);
        // Clears away the folders that were rightly kept; the one elsewhere is deleted by its
        // QTemporaryDir.
        if (c.underTemporaryRoot)
            QDir(folder).removeRecursively();
    }
    // rmdir removes only an empty folder, so anything another run put there survives.
    if (!rootExisted)
        QDir().rmdir(root);
}

// Inside single quotes the shell leaves double quotes and $(...) alone, so only the single quote
// itself needs work.
TEST_F(EjectUnmountRoadsTest, TheRootUnmountQuotesThePathForTheShell)
{
    const QString awkward = QStringLiteral("/media/alice/Bob's \"Disk\" $(reboot)");
    const QString command = eject_worker::administratorUnmountCommand(QStringLiteral("/usr/bin/umount"), awkward, true);
    // The quote in "Bob's" closes the quoted part, follows as \' and opens a new part, which gives
    // 'Bob'\''s. The last argument, true, adds the -f.
    EXPECT_EQ(command, QStringLiteral("'/usr/bin/umount' -f '/media/alice/Bob'\\''s \"Disk\" $(reboot)'"));

    // What a real shell makes of it, with echo in umount's place: one word, unchanged.
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), eject_worker::administratorUnmountCommand(QStringLiteral("/bin/echo"), awkward, false)});
    ASSERT_TRUE(shell.waitForFinished(5000));
    EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()), awkward + QLatin1Char('\n'));
}
