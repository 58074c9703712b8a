/*
 * Mounts real exFAT loop volumes, starts sleep processes that keep them busy, and checks that
 * ProcessBlockerService names and ends the right one for a given mount point. A test mounts
 * through the fixture, starts a holder, asks the service for a blocker and compares the answer
 * with that holder's pid and path. The fixture owns the holders and the volumes, and teardown ends
 * the holders first because a busy volume cannot be unmounted.
 */
#include "services/blocker/ProcessBlockerService.h"

#include "support/LoopVolume.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <list>

namespace {

// Real processes holding a real mounted volume. Every holder is killed when the test ends,
// also after a failure, before the volumes are unmounted.
class ProcessBlockerIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        usbPath = root.filePath(QStringLiteral("USB"));
        // This path begins with the whole text of usbPath, so a bare prefix comparison would take
        // a file under USB1 for one on USB.
        siblingPath = root.filePath(QStringLiteral("USB1"));
    }
    void TearDown() override
    {
        for (auto& holder : holders) {
            holder.kill();
            // kill() only sends the signal. The file or folder stays in use until the process is
            // gone, so the exit is awaited before the volumes go.
            holder.waitForFinished(5000);
        }
        holders.clear();
    }

    // Returns null after recording a non-fatal failure, so a caller has to assert on the pointer
    // before it uses the mount point.
    std::unique_ptr<LoopVolume> mountVolume(const QString& label, const QString& mountPoint)
    {
        QString error;
        auto volume = LoopVolume::create(LoopVolume::Kind::exfat, label, 16, &error);
        EXPECT_TRUE(volume) << error.toStdString();
        if (volume && !volume->mount(mountPoint, false, &error)) {
            ADD_FAILURE() << error.toStdString();
            return nullptr;
        }
        return volume;
    }

    static bool writeFile(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // "held\n" is five bytes, so a short write counts as failure. The QFile closes on return,
        // which keeps the test process itself from holding the volume.
        return file.open(QIODevice::WriteOnly) && file.write("held\n") == 5;
    }

    // "sleep 1000" with its standard input open on a file, with its working directory in a
    // folder, or started from a copy on the volume: ways a program keeps a drive busy
    // without writing to it.
    QProcess& holdFile(const QString& path)
    {
        // A list keeps the returned references valid while more holders are added, and it never
        // has to move a QProcess, which can be neither copied nor moved.
        auto& process = holders.emplace_back();
        process.setStandardInputFile(path);
        return start(process);
    }
    QProcess& holdWorkingDirectory(const QString& path)
    {
        auto& process = holders.emplace_back();
        process.setWorkingDirectory(path);
        return start(process);
    }
    QProcess& runFrom(const QString& executable)
    {
        auto& process = holders.emplace_back();
        // With the working directory at the root, only the running executable ties this process to
        // the volume.
        process.setWorkingDirectory(QStringLiteral("/"));
        return start(process, executable);
    }

    static bool hasEnded(QProcess& process) { return process.waitForFinished(5000); }

    QTemporaryDir root{QDir::tempPath() + QStringLiteral("/brindleaf-blocker-XXXXXX")};
    QString usbPath;
    QString siblingPath;
    std::unique_ptr<LoopVolume> usb;
    std::unique_ptr<LoopVolume> sibling;
    std::list<QProcess> holders; // declared last: destroyed first

private:
    static QProcess& start(QProcess& process, const QString& program = QStringLiteral("/usr/bin/sleep"))
    {
        process.start(program, {QStringLiteral("1000")});
        EXPECT_TRUE(process.waitForStarted(5000));
        return process;
    }
};

} // namespace

TEST_F(ProcessBlockerIntegrationTest, FindsAndEndsWhatHoldsTheVolume)
{
    SKIP_WITHOUT_REAL_DEVICES();
    usb = mountVolume(QStringLiteral("BLOCKED"), usbPath);
    ASSERT_TRUE(usb);
    const QString file = usbPath + QStringLiteral("/Fotos ü/Sommer 1.txt");
    ASSERT_TRUE(writeFile(file));
    auto& service = ProcessBlockerService::shared();

    auto& fileHolder = holdFile(file);
    auto blocker = service.findBlockingProcess(usbPath, 3.0);
    ASSERT_TRUE(blocker);
    EXPECT_EQ(blocker->pid, fileHolder.processId());
    EXPECT_EQ(blocker->appName, QStringLiteral("sleep"));
    EXPECT_EQ(blocker->openFilePath.toStdString(), file.toStdString());
    EXPECT_FALSE(blocker->bundleIdentifier);

    EXPECT_TRUE(service.terminateBlockingProcess(*blocker, usbPath));
    EXPECT_TRUE(hasEnded(fileHolder));
    // QProcess reports CrashExit when a signal ended the process; a sleep that ran out by itself
    // would give NormalExit.
    EXPECT_EQ(fileHolder.exitStatus(), QProcess::CrashExit);

    auto& directoryHolder = holdWorkingDirectory(usbPath);
    blocker = service.findBlockingProcess(usbPath, 3.0);
    ASSERT_TRUE(blocker);
    EXPECT_EQ(blocker->pid, directoryHolder.processId());
    // A process held by its working directory has no open file to name, so the folder itself is
    // reported, here the mount point.
    EXPECT_EQ(blocker->openFilePath, usbPath);

    EXPECT_TRUE(service.terminateBlockingProcess(*blocker, usbPath));
    EXPECT_TRUE(hasEnded(directoryHolder));

    const QString program = usbPath + QStringLiteral("/tools/sleeper");
    ASSERT_TRUE(QDir().mkpath(usbPath + QStringLiteral("/tools")));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/sleep"), program));
    auto& programHolder = runFrom(program);
    blocker = service.findBlockingProcess(usbPath, 3.0);
    ASSERT_TRUE(blocker);
    EXPECT_EQ(blocker->pid, programHolder.processId());
    EXPECT_EQ(blocker->appName, QStringLiteral("sleeper"));
    EXPECT_EQ(blocker->openFilePath, program);

    EXPECT_TRUE(service.terminateBlockingProcess(*blocker, usbPath));
    EXPECT_TRUE(hasEnded(programHolder));

    EXPECT_FALSE(service.findBlockingProcess(usbPath, 3.0));
    // An independent check on the service's answer: umount refuses while a process still uses the
    // volume.
    EXPECT_EQ(runTool(QStringLiteral("/usr/bin/umount"), {usbPath}).exitStatus, 0) << "the volume is free";
}

TEST_F(ProcessBlockerIntegrationTest, LeavesAloneWhatHoldsOnlyASiblingVolume)
{
    SKIP_WITHOUT_REAL_DEVICES();
    usb = mountVolume(QStringLiteral("USB"), usbPath);
    sibling = mountVolume(QStringLiteral("USB1"), siblingPath);
    ASSERT_TRUE(usb && sibling);
    const QString siblingFile = siblingPath + QStringLiteral("/a.txt");
    ASSERT_TRUE(writeFile(siblingFile));
    auto& service = ProcessBlockerService::shared();

    auto& siblingHolder = holdFile(siblingFile);
    auto& siblingDirectoryHolder = holdWorkingDirectory(siblingPath);
    EXPECT_FALSE(service.findBlockingProcess(usbPath, 3.0));
    // Shows that the holders can be found at all, so the empty answer for usbPath above is not
    // just a search that finds nothing.
    EXPECT_TRUE(service.findBlockingProcess(siblingPath, 3.0));

    // A stored blocker whose process now holds only the sibling: nothing is sent to it.
    for (QProcess* holder : {&siblingHolder, &siblingDirectoryHolder}) {
        // The pid is alive but has nothing open on usbPath, and gone.txt was never created. The
        // expected true therefore means that this process does not block the volume, not that it
        // was ended.
        const BlockingProcessInfo stale{.pid = static_cast<qint32>(holder->processId()),
                                        .appName = QStringLiteral("sleep"),
                                        .openFilePath = usbPath + QStringLiteral("/gone.txt")};
        EXPECT_TRUE(service.terminateBlockingProcess(stale, usbPath));
    }
    // Runs the event loop for a while, since QProcess changes its state only once it has noticed
    // an exit. Without the wait, a holder that had just been killed could still read as Running.
    QTest::qWait(300);
    EXPECT_EQ(siblingHolder.state(), QProcess::Running);
    EXPECT_EQ(siblingDirectoryHolder.state(), QProcess::Running);
}
