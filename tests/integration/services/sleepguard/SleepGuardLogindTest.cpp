/*
 * Drives the shared sleep guard through a sleep and a wake announced by a mock logind, and checks
 * what it ejects, mounts and holds as an inhibitor. Each test starts the private bus before the
 * guard, waits until the inhibitor is held, announces the sleep and waits for the sleep report,
 * then does the same for the wake. The reports arrive through callbacks that append to two lists
 * in the fixture, so an empty list means the event has not been handled yet. The guard is a
 * process-wide object whose callbacks point into the fixture, so it must be reset before the
 * fixture and the bus go.
 */
#include "MockLogind.h"

#include "monitor/DiskMonitorService.h"
#include "monitor/SleepGuardDiskMonitorAdapter.h"
#include "platform/VolumePaths.h"
#include "platform/PowerEvents.h"
#include "platform/ProcessRunner.h"
#include "platform/ToolTable.h"
#include "platform/fake/RecordingProcessRunner.h"
#include "services/sleepguard/SleepGuardService.h"
#include "support/LoopVolume.h"
#include "support/PlatformFixture.h"
#include "support/RecordingSleepGuardMonitor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace {

// Compared as one whole string with what logind lists, so a change to any of the four parts of the
// guard's request, the wording of the reason included, makes the waits below time out. A delay
// lock only postpones the sleep until it is released or logind's time limit runs out; a block lock
// would forbid it.
const QString kOurInhibitor = QStringLiteral("sleep|Brindleaf|Ejecting drives before sleep|delay");

// A record only, with no device behind it. The id comes from the node name: sdb1 gives drive-sdb1,
// the form the recording monitor's log is compared with.
DiskVolume externalDrive(const QString& bsdName, const QString& mountPoint)
{
    return DiskVolume({.id = QStringLiteral("drive-") + bsdName, .bsdName = bsdName, .name = bsdName,
                       .fileSystem = FileSystemFormat::exfat, .mountPoint = mountPoint, .totalBytes = 1000,
                       .isExternal = true, .mountState = VolumeMountState::mountedReadWrite});
}

} // namespace

// A macro and not a function, because GTEST_SKIP returns from the function it stands in; inside a
// helper it would leave only the helper and the test would run on.
#define SKIP_WITHOUT_MOCK_LOGIND()                                                        \
    do {                                                                                  \
        if (auto reason = MockLogind::unavailableReason())                                \
            GTEST_SKIP() << "needs a private bus with logind: " << reason->toStdString(); \
    } while (false)

// The guard on logind's real protocol: a private bus with python3-dbusmock's logind standing
// in for the system bus. The first tests record what the guard asks of the monitor; the
// last one runs the real monitor.
class SleepGuardLogindTest : public PlatformFixture {
protected:
    // Also runs after a test that failed early or skipped itself, when logind is still null;
    // resetting an empty pointer does nothing.
    void TearDown() override
    {
        SleepGuardService::resetSharedForTesting();
        // Nothing may keep talking to the private bus once it is gone.
        logind.reset();
        PlatformFixture::TearDown();
    }

    // A failed assertion here returns from this helper only. Callers therefore wrap the call in
    // ASSERT_NO_FATAL_FAILURE, or they would go on with a null logind.
    void startLogind()
    {
        QString error;
        logind = MockLogind::start(&error);
        ASSERT_TRUE(logind) << error.toStdString();
        platform::PowerEvents::install(nullptr); // the system's implementation, now on the private bus
    }

    // The callbacks are set before monitoring starts, so no report can slip by unrecorded. They
    // capture this fixture.
    SleepGuardService& startGuard(std::shared_ptr<RecordingSleepGuardMonitor> monitor)
    {
        auto& guard = SleepGuardService::shared();
        guard.onSleepProtectionTriggered = [this](const QStringList& names) { sleepReports.append(names); };
        guard.onWakeRemountTriggered = [this](const QStringList& names) { wakeReports.append(names); };
        guard.startMonitoring(std::move(monitor));
        return guard;
    }

    // qWaitFor keeps the event loop of this process turning between its checks, which the guard
    // needs to receive bus signals and answer them. The whole list is compared: one expected entry
    // fails if a second lock is held, and an empty list means that none is left.
    bool inhibitorsBecome(const QStringList& expected)
    {
        return QTest::qWaitFor([&] { return logind->inhibitors() == expected; }, 5000);
    }

    std::unique_ptr<MockLogind> logind;
    // One entry for each report, holding the names that came with it.
    QList<QStringList> sleepReports;
    QList<QStringList> wakeReports;
};

TEST_F(SleepGuardLogindTest, PrepareForSleepEjectsWhileTheDelayIsHeldAndWakeMountsAgain)
{
    SKIP_WITHOUT_MOCK_LOGIND();
    ASSERT_NO_FATAL_FAILURE(startLogind());
    auto runner = std::make_shared<platform::RecordingProcessRunner>();
    auto tools = std::make_shared<platform::ToolTable>();
    tools->diskutil = QStringLiteral("/opt/brindleaf/brindleaf-diskutil");
    // The runner and the tool table are replaced before the guard starts, so the mounts at wake
    // end up in this runner's list and can be compared as command lines.
    platform::ProcessRunner::install(runner);
    platform::ToolTable::install(tools);

    auto monitor = std::make_shared<RecordingSleepGuardMonitor>(QList<DiskVolume>{
        externalDrive(QStringLiteral("sdb1"), QStringLiteral("/media/user/A")),
        externalDrive(QStringLiteral("sdc1"), QStringLiteral("/media/user/B"))});
    QStringList inhibitorsDuringEjects;
    // Asks logind in the middle of each eject. Two ejects with the lock held add the same string
    // twice; had the guard let go after the first, the list would hold it only once.
    monitor->onEject = [&](const DiskVolume&) { inhibitorsDuringEjects += logind->inhibitors(); };
    startGuard(monitor);
    // The sleep is announced only once the lock is seen, otherwise an empty list during the ejects
    // could simply mean that the guard had not got it yet.
    ASSERT_TRUE(inhibitorsBecome({kOurInhibitor}));

    ASSERT_TRUE(logind->emitPrepareForSleep(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sleepReports.isEmpty(); }, 5000));
    EXPECT_EQ(monitor->log, (QStringList{QStringLiteral("eject drive-sdb1 clean"), QStringLiteral("eject drive-sdc1 clean")}));
    EXPECT_EQ(inhibitorsDuringEjects, (QStringList{kOurInhibitor, kOurInhibitor}));
    EXPECT_TRUE(inhibitorsBecome({})) << "the delay must end once the ejects are done";

    ASSERT_TRUE(logind->emitPrepareForSleep(false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wakeReports.isEmpty(); }, 5000));
    // One command for each ejected drive, in the order of the ejects, with the node name turned
    // into a path: sdb1 becomes /dev/sdb1.
    EXPECT_EQ(runner->commandLines(), (QStringList{tools->diskutil + QStringLiteral(" mount /dev/sdb1"),
                                                   tools->diskutil + QStringLiteral(" mount /dev/sdc1")}));
    EXPECT_EQ(monitor->log.last(), QStringLiteral("refresh"));
    EXPECT_TRUE(inhibitorsBecome({kOurInhibitor})) << "a new delay is taken for the next sleep";

    // Switching the setting off has to release the lock of a guard that is already running,
    // without a restart of its monitoring.
    AppSettings::shared().setSleepGuardEnabled(false);
    EXPECT_TRUE(inhibitorsBecome({}));
}

// A real drive: the recorded eject takes it off the system as the monitor's eject would,
// and at wake the guard mounts it again with the disk utility, since the monitor no
// longer lists it.
TEST_F(SleepGuardLogindTest, RealVolumeEjectedAtSleepIsMountedAgainByTheDiskUtilityAtWake)
{
    SKIP_WITHOUT_REAL_DEVICES();
    SKIP_WITHOUT_MOCK_LOGIND();
    const QString diskutil = platform::ToolTable::shared()->diskutil;
    // Checked before the bus starts and a loop device is made, so a skip leaves nothing to undo.
    if (!QFileInfo(diskutil).isExecutable())
        GTEST_SKIP() << "brindleaf-diskutil is not built at " << diskutil.toStdString();
    ASSERT_NO_FATAL_FAILURE(startLogind());

    QString error;
    auto loop = LoopVolume::create(LoopVolume::Kind::exfat, QStringLiteral("SLEEPTEST"), 16, &error);
    ASSERT_TRUE(loop) << error.toStdString();
    QTemporaryDir mountRoot;
    const QString mountPoint = mountRoot.filePath(QStringLiteral("SLEEPTEST"));
    ASSERT_TRUE(loop->mount(mountPoint, false, &error)) << error.toStdString();
    // Whatever the disk utility mounts is taken down again, also when the test fails.
    struct Cleanup {
        LoopVolume* volume;
        QStringList mountedByWake;
        // The object is declared after the temporary folder and so destroyed before it: the volume
        // is unmounted first, and the folder's recursive removal cannot reach into it. rmdir
        // removes empty folders only.
        ~Cleanup()
        {
            volume->unmountAll();
            for (const QString& point : mountedByWake)
                QDir().rmdir(point);
        }
    } cleanup{loop.get(), {}};

    auto monitor = std::make_shared<RecordingSleepGuardMonitor>(
        QList<DiskVolume>{externalDrive(loop->kernelName(), mountPoint)});
    // Only unmounts. The loop device stays attached, so its node is still there to be mounted at
    // wake.
    monitor->onEject = [&](const DiskVolume&) { loop->unmountAll(); };
    startGuard(monitor);
    ASSERT_TRUE(inhibitorsBecome({kOurInhibitor}));

    ASSERT_TRUE(logind->emitPrepareForSleep(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sleepReports.isEmpty(); }, 10000));
    EXPECT_TRUE(loop->currentMountPoints().isEmpty());
    // The guard keeps the node names as the volume record gave them, without the leading /dev/.
    EXPECT_EQ(SleepGuardService::shared().unmountedBSDNodesBeforeSleep(), QStringList{loop->kernelName()});

    ASSERT_TRUE(logind->emitPrepareForSleep(false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wakeReports.isEmpty(); }, 40000));
    // Read before the check below, so that the cleanup knows the folder even if the count is
    // wrong.
    cleanup.mountedByWake = loop->currentMountPoints();
    EXPECT_EQ(cleanup.mountedByWake.size(), 1) << "the wake mounts the drive again";
}

// The whole road with the real monitor: its eject takes the drive off the system (a loop
// device is detached as a drive would be powered off); the image is attached again at the
// same node while the machine "sleeps", as a drive reappears at wake, and the guard mounts
// it with the disk utility and the rescan lists it again.
TEST_F(SleepGuardLogindTest, RealMonitorEjectsAtSleepAndTheDriveIsBackAfterWake)
{
    SKIP_WITHOUT_REAL_DEVICES();
    SKIP_WITHOUT_MOCK_LOGIND();
    const QString diskutil = platform::ToolTable::shared()->diskutil;
    if (!QFileInfo(diskutil).isExecutable())
        GTEST_SKIP() << "brindleaf-diskutil is not built at " << diskutil.toStdString();
    ASSERT_NO_FATAL_FAILURE(startLogind());

    QString error;
    auto loop = LoopVolume::create(LoopVolume::Kind::exfat, QStringLiteral("SGREAL"), 16, &error);
    ASSERT_TRUE(loop) << error.toStdString();
    const QString node = loop->devicePath();
    // Must be noted before the first mount, which may create the folder. The cleanup removes it
    // only if this test brought it into being.
    const bool createdVolumesFolder = !QFileInfo::exists(platform::volumesFolder());
    const QString mountPoint = platform::volumesFolder() + QStringLiteral("/SGREAL-")
        + QString::number(QCoreApplication::applicationPid());
    // Declared empty ahead of the cleanup, which holds a reference to it and can so end a monitor
    // that is created only later.
    std::unique_ptr<DiskMonitorService> monitor;
    struct Cleanup {
        std::unique_ptr<DiskMonitorService>& monitor;
        LoopVolume* volume;
        QStringList folders;
        bool removeVolumesFolder;
        // The order matters. The guard's adapter holds a plain pointer to the monitor, so the
        // guard goes first; TearDown would be too late, since it runs after the locals are
        // destroyed. Folders can be removed only once nothing is mounted on them, and the volumes
        // folder only once it is empty.
        ~Cleanup()
        {
            SleepGuardService::resetSharedForTesting();
            monitor.reset();
            volume->unmountAll();
            for (const QString& folder : folders)
                QDir().rmdir(folder);
            if (removeVolumesFolder)
                QDir().rmdir(platform::volumesFolder());
        }
    } cleanup{monitor, loop.get(), {mountPoint}, createdVolumesFolder};
    ASSERT_TRUE(loop->mount(mountPoint, false, &error)) << error.toStdString();
    // Another program's drive, mounted beside the test's: the sleep road must not reach it.
    auto other = LoopVolume::create(LoopVolume::Kind::exfat, QStringLiteral("SGOTHER"), 16, &error);
    ASSERT_TRUE(other) << error.toStdString();
    other->behaveAsAnotherProgramsVolume();
    const QString otherPoint = platform::volumesFolder() + QStringLiteral("/SGOTHER-")
        + QString::number(QCoreApplication::applicationPid());
    // Added before the mount, so the folder is removed even if mounting fails halfway.
    cleanup.folders.append(otherPoint);
    ASSERT_TRUE(other->mount(otherPoint, false, &error)) << error.toStdString();

    monitor = std::make_unique<DiskMonitorService>();
    // Looks the drive up afresh on each call and gives nothing when it is absent or listed without
    // being mounted, so the same check serves before the sleep and after the wake.
    auto listed = [&]() -> std::optional<DiskVolume> {
        for (const DiskVolume& volume : monitor->ejectableVolumes())
            if (volume.bsdName == loop->kernelName() && volume.isMounted())
                return volume;
        return std::nullopt;
    };
    // The guard can eject only what the monitor lists, so the sleep must not come before the first
    // scan has found the drive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed().has_value(); }, 10000));
    auto& guard = SleepGuardService::shared();
    guard.onSleepProtectionTriggered = [this](const QStringList& names) { sleepReports.append(names); };
    guard.onWakeRemountTriggered = [this](const QStringList& names) { wakeReports.append(names); };
    guard.startMonitoring(std::make_shared<SleepGuardDiskMonitorAdapter>(monitor.get()));
    ASSERT_TRUE(inhibitorsBecome({kOurInhibitor}));

    ASSERT_TRUE(logind->emitPrepareForSleep(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sleepReports.isEmpty(); }, 30000));
    // Exactly one name: a report that also held the other program's drive would fail here.
    EXPECT_EQ(sleepReports.first(), QStringList{loop->kernelName()});
    EXPECT_TRUE(loop->currentMountPoints().isEmpty());
    EXPECT_TRUE(inhibitorsBecome({}));

    // Naming the node makes losetup attach the image to that very device and not to the first free
    // one. It fails if the node is in use, be it by another program or because the eject did not
    // detach it.
    const ToolRun reattach = runTool(QStringLiteral("/usr/sbin/losetup"), {node, loop->imagePath()});
    ASSERT_EQ(reattach.exitStatus, 0) << "the drive's node was taken meanwhile: " << reattach.output.toStdString();

    ASSERT_TRUE(logind->emitPrepareForSleep(false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wakeReports.isEmpty(); }, 40000));
    // The wake may choose another folder than the first mount did. If it is the same one, the
    // second rmdir merely fails.
    cleanup.folders += loop->currentMountPoints();
    EXPECT_EQ(loop->currentMountPoints().size(), 1) << "the wake mounts the drive again";
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed().has_value(); }, 10000)) << "and the monitor lists it";
    EXPECT_EQ(other->currentMountPoints(), QStringList{otherPoint}) << "another program's drive stays mounted";
}
