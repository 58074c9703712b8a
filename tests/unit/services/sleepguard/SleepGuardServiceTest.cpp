/*
 * Plays sleeps and wakes against the shared sleep guard service, with fakes standing for the power
 * events, the process runner and the drive monitor. The fixture installs the fakes before the
 * service is first asked for, then startGuard() hooks up both report callbacks and the monitor.
 * sleepNow() and wakeNow() announce an event and, if a report is expected, keep the event loop
 * turning until it arrives. Tests then compare three records: the monitor's log of ejects and
 * remounts, the runner's command lines, and whether the power fake still holds the sleep delay.
 */
#include "services/sleepguard/SleepGuardService.h"

#include "platform/ProcessRunner.h"
#include "platform/ToolTable.h"
#include "platform/fake/FakePowerEvents.h"
#include "platform/fake/RecordingProcessRunner.h"
#include "support/PlatformFixture.h"
#include "support/RecordingSleepGuardMonitor.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {

const QString kDiskutil = QStringLiteral("/opt/brindleaf/brindleaf-diskutil");

// The id and the device name differ on purpose: the monitor's log shows "drive-sdb1", while the
// remembered list shows "sdb1", so a test can tell which one was used. The mount point and the
// mount state change together, as an unmounted drive has no mount point.
DiskVolume drive(const QString& bsdName, bool mounted = true)
{
    return DiskVolume({.id = QStringLiteral("drive-") + bsdName, .bsdName = bsdName, .name = QStringLiteral("Drive ") + bsdName,
                       .fileSystem = FileSystemFormat::exfat,
                       .mountPoint = mounted ? std::optional(QStringLiteral("/media/user/") + bsdName) : std::nullopt,
                       .totalBytes = 1000, .isExternal = true,
                       .mountState = mounted ? VolumeMountState::mountedReadWrite : VolumeMountState::unmounted});
}

// A share has no bsdName, so there is nothing to remember for the wake, although it is ejected at
// sleep like a drive.
DiskVolume share(const QString& name)
{
    return DiskVolume({.id = QStringLiteral("share-") + name, .name = name, .fileSystem = FileSystemFormat::smb,
                       .mountPoint = QStringLiteral("/mnt/") + name, .totalBytes = 1000, .isExternal = true,
                       .isNetworkShare = true, .networkSource = QStringLiteral("//nas/") + name,
                       .mountState = VolumeMountState::mountedReadWrite});
}

// It is mounted but not marked external, which is what keeps it out of the ejects.
DiskVolume internalDisk()
{
    return DiskVolume({.id = QStringLiteral("root"), .bsdName = QStringLiteral("nvme0n1p2"), .name = QStringLiteral("System"),
                       .fileSystem = FileSystemFormat::other, .mountPoint = QStringLiteral("/"), .totalBytes = 1000,
                       .mountState = VolumeMountState::mountedReadWrite});
}

} // namespace

class SleepGuardTest : public PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        power = std::make_shared<platform::FakePowerEvents>();
        runner = std::make_shared<platform::RecordingProcessRunner>();
        auto tools = std::make_shared<platform::ToolTable>();
        tools->diskutil = kDiskutil;
        platform::PowerEvents::install(power);
        platform::ProcessRunner::install(runner);
        platform::ToolTable::install(tools);
        monitor = std::make_shared<RecordingSleepGuardMonitor>();
    }

    void TearDown() override
    {
        // The service is shared by the whole process and its callbacks capture this fixture. It
        // has to go before the fixture does, or a later event could call into a destroyed test,
        // and remembered drives would leak into the next one.
        SleepGuardService::resetSharedForTesting();
        PlatformFixture::TearDown();
    }

    SleepGuardService& startGuard()
    {
        auto& guard = SleepGuardService::shared();
        // Both callbacks are set before monitoring starts, so a report cannot slip by uncounted.
        guard.onSleepProtectionTriggered = [this](const QStringList& names) { sleepReports.append(names); };
        guard.onWakeRemountTriggered = [this](const QStringList& names) { wakeReports.append(names); };
        guard.startMonitoring(monitor);
        return guard;
    }

    // Announces sleep and waits until its road has reported (when it is expected to).
    void sleepNow(bool expectReport = true)
    {
        // The count is taken before the announcement, so a report that arrives during the call
        // itself still satisfies the wait.
        const auto before = sleepReports.size();
        power->announceSleep();
        if (expectReport) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return sleepReports.size() > before; }, 5000));
        }
    }
    // With expectReport false this returns as soon as the announcement has been made. A caller
    // that wants to catch late work has to run the event loop itself.
    void wakeNow(bool expectReport = true)
    {
        const auto before = wakeReports.size();
        power->announceWake();
        if (expectReport) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return wakeReports.size() > before; }, 5000));
        }
    }

    std::shared_ptr<platform::FakePowerEvents> power;
    std::shared_ptr<platform::RecordingProcessRunner> runner;
    std::shared_ptr<RecordingSleepGuardMonitor> monitor;
    // One entry per report, each holding the names it carried. An entry may be an empty list, for
    // instance after a sleep that ejected only shares.
    QList<QStringList> sleepReports;
    QList<QStringList> wakeReports;
};

TEST_F(SleepGuardTest, SleepEjectsMountedDrivesAndSharesInListOrderAndRemembersTheDrives)
{
    // Of these five, three are due: sdb1, the share and sdd2. The system disk is not external and
    // sdc1 is not mounted, so neither may appear in the log.
    monitor->listed = {drive(QStringLiteral("sdb1")), share(QStringLiteral("media")), internalDisk(),
                       drive(QStringLiteral("sdc1"), /*mounted*/ false), drive(QStringLiteral("sdd2"))};
    auto& guard = startGuard();

    sleepNow();

    EXPECT_EQ(monitor->log, (QStringList{QStringLiteral("eject drive-sdb1 clean"), QStringLiteral("eject share-media clean"),
                                         QStringLiteral("eject drive-sdd2 clean")}));
    EXPECT_EQ(guard.unmountedBSDNodesBeforeSleep(), (QStringList{QStringLiteral("sdb1"), QStringLiteral("sdd2")}));
    // The report carries the same names as the remembered list, so the share is missing here
    // although it was ejected.
    EXPECT_EQ(sleepReports, (QList<QStringList>{{QStringLiteral("sdb1"), QStringLiteral("sdd2")}}));
}

TEST_F(SleepGuardTest, WakeMountsMissingDrivesRemountsUnmountedOnesAndLeavesBusyOnesThenRescansOnce)
{
    // sdb1 ejects and disappears; sdc1 is busy and stays mounted; sdd1 stays listed but unmounted.
    monitor->listed = {drive(QStringLiteral("sdb1")), drive(QStringLiteral("sdc1")), drive(QStringLiteral("sdd1"))};
    // Ejects fail by id. Both drives are remembered all the same, as the wake report below shows:
    // a failed eject does not take a drive off the list.
    monitor->failingEjects = {QStringLiteral("drive-sdc1"), QStringLiteral("drive-sdd1")};
    auto& guard = startGuard();
    sleepNow();
    // Sets up the three states a remembered drive can have at wake. sdb1 is no longer listed and
    // goes to the disk utility, sdd1 is listed but unmounted and goes to the monitor's remount,
    // and sdc1 is still mounted and is left alone.
    for (DiskVolume& v : monitor->listed) {
        if (v.bsdName == QStringLiteral("sdd1")) {
            v.mountState = VolumeMountState::unmounted;
            v.mountPoint.reset();
        }
    }
    monitor->log.clear();

    // Atomic because the handler writes it on a worker thread while the test reads it on the GUI
    // thread.
    std::atomic<bool> ranOffTheGuiThread{false};
    runner->setHandler([&](const platform::ProcessRequest&) {
        ranOffTheGuiThread = QThread::currentThread() != QCoreApplication::instance()->thread();
        return platform::RecordingProcessRunner::exited(1); // a failed mount changes nothing
    });
    wakeNow();

    EXPECT_EQ(runner->commandLines(), QStringList{kDiskutil + QStringLiteral(" mount /dev/sdb1")});
    ASSERT_EQ(runner->requests().size(), 1);
    // A mount that hangs would otherwise have no limit on how long the wake road waits for it.
    EXPECT_TRUE(runner->requests().first().timeout.has_value());
    EXPECT_TRUE(ranOffTheGuiThread);
    // A single refresh comes last, after the remount, so the rescan sees the outcome. There is no
    // entry for sdc1, which needed nothing.
    EXPECT_EQ(monitor->log, (QStringList{QStringLiteral("remount drive-sdd1"), QStringLiteral("refresh")}));
    EXPECT_TRUE(guard.unmountedBSDNodesBeforeSleep().isEmpty());
    // The report names all remembered drives, including sdb1, whose mount failed, and sdc1, which
    // was left as it was.
    EXPECT_EQ(wakeReports, (QList<QStringList>{{QStringLiteral("sdb1"), QStringLiteral("sdc1"), QStringLiteral("sdd1")}}));

    // The list was emptied by that wake: the next one has nothing to do.
    monitor->log.clear();
    wakeNow(/*expectReport*/ false);
    EXPECT_TRUE(monitor->log.isEmpty());
    EXPECT_EQ(runner->requests().size(), 1);
}

TEST_F(SleepGuardTest, CasesWhereTheRoadsDoLittleOrNothing)
{
    // The field ejects is the log expected after the sleep, and remembered the names kept for the
    // wake. An empty ejects also means that no sleep report is awaited.
    struct Case {
        const char* what;
        QList<DiskVolume> volumes;
        bool settingOn;
        bool monitorAlive;
        QStringList ejects;
        QStringList remembered;
    };
    // Has a mount point but no device name, so it can be ejected but not remembered. It is mounted
    // read-only, which counts as mounted too.
    const DiskVolume nameless = DiskVolume({.id = QStringLiteral("nameless"), .name = QStringLiteral("No Name"),
                                            .mountPoint = QStringLiteral("/media/user/NoName"), .totalBytes = 10,
                                            .isExternal = true, .mountState = VolumeMountState::mountedReadOnly});
    const Case cases[] = {
        {"only network shares", {share(QStringLiteral("a")), share(QStringLiteral("b"))}, true, true,
         {QStringLiteral("eject share-a clean"), QStringLiteral("eject share-b clean")}, {}},
        {"a drive without a device name", {nameless}, true, true, {QStringLiteral("eject nameless clean")}, {}},
        {"nothing mounted", {drive(QStringLiteral("sdb1"), false), internalDisk()}, true, true, {}, {}},
        {"setting off", {drive(QStringLiteral("sdb1"))}, false, true, {}, {}},
        {"monitor gone", {drive(QStringLiteral("sdb1"))}, true, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The order matters: the setting is put in place and the old service dropped before
        // startGuard() creates a new one. Otherwise a case would begin with the names and the
        // registration of the case before it.
        installPlatform({{QStringLiteral("bf.sleepGuardEnabled"), c.settingOn}});
        SleepGuardService::resetSharedForTesting();
        monitor = std::make_shared<RecordingSleepGuardMonitor>(c.volumes);
        monitor->alive = c.monitorAlive;
        sleepReports.clear();
        wakeReports.clear();
        auto& guard = startGuard();

        // Shares and the nameless drive still produce a report, with an empty name list, because
        // something was ejected.
        sleepNow(/*expectReport*/ !c.ejects.isEmpty());
        EXPECT_EQ(monitor->log, c.ejects);
        EXPECT_EQ(guard.unmountedBSDNodesBeforeSleep(), c.remembered);

        monitor->log.clear();
        wakeNow(/*expectReport*/ false);
        // No report is awaited, so the event loop gets a moment to run any queued wake work that
        // would break the checks below.
        QTest::qWait(10);
        EXPECT_TRUE(monitor->log.isEmpty()) << monitor->log.join(QLatin1Char(',')).toStdString(); // not even a rescan
        // The runner is the same for all cases and is not cleared between them, so a process
        // started by an earlier case would show up here as well.
        EXPECT_TRUE(runner->requests().isEmpty());
        EXPECT_TRUE(wakeReports.isEmpty());
    }
}

TEST_F(SleepGuardTest, WakeWithTheSettingOffKeepsTheRememberedDrives)
{
    monitor->listed = {drive(QStringLiteral("sdb1"))};
    auto& guard = startGuard();
    sleepNow();
    // Switched off only after the sleep has filled the list. The wake must then neither act on the
    // names nor use them up.
    AppSettings::shared().setSleepGuardEnabled(false);
    monitor->log.clear();

    wakeNow(/*expectReport*/ false);

    EXPECT_TRUE(monitor->log.isEmpty());
    EXPECT_TRUE(runner->requests().isEmpty());
    EXPECT_EQ(guard.unmountedBSDNodesBeforeSleep(), QStringList{QStringLiteral("sdb1")});
}

TEST_F(SleepGuardTest, EachEjectTakesTheAutomaticCleanSettingAsItStandsThen)
{
    monitor->listed = {drive(QStringLiteral("sdb1")), drive(QStringLiteral("sdc1")), drive(QStringLiteral("sdd1"))};
    // The hook changes the setting from within an eject. sdb1 is already under way as "clean" when
    // it turns the setting off, sdc1 then reads off and is logged as "keep", and sdd1 reads on
    // again. Reading the setting once for the whole sleep would log "clean" three times.
    monitor->onEject = [](const DiskVolume& volume) {
        if (volume.bsdName == QStringLiteral("sdb1"))
            AppSettings::shared().setAutoCleanGhostOnEject(false);
        if (volume.bsdName == QStringLiteral("sdc1"))
            AppSettings::shared().setAutoCleanGhostOnEject(true);
    };
    monitor->ejectDuration = std::chrono::milliseconds(5);
    startGuard();

    sleepNow();

    EXPECT_EQ(monitor->log, (QStringList{QStringLiteral("eject drive-sdb1 clean"), QStringLiteral("eject drive-sdc1 keep"),
                                         QStringLiteral("eject drive-sdd1 clean")}));
}

TEST_F(SleepGuardTest, SleepDelayIsHeldWhileTheGuardIsOnAndLetGoOnceTheEjectsAreDone)
{
    monitor->listed = {drive(QStringLiteral("sdb1")), drive(QStringLiteral("sdc1"))};
    monitor->ejectDuration = std::chrono::milliseconds(10);
    QList<bool> heldDuringEjects;
    // Samples the delay inside each eject, so letting go after the first of the two drives would
    // show as true, false.
    monitor->onEject = [&](const DiskVolume&) { heldDuringEjects.append(power->isHoldingSleepDelay()); };
    auto& guard = startGuard();
    // The delay is held from the start of monitoring, before any sleep has been announced.
    EXPECT_TRUE(power->isHoldingSleepDelay());

    sleepNow();
    EXPECT_EQ(heldDuringEjects, (QList<bool>{true, true}));
    // Checked right after the report, so the delay must be gone by the time the report is seen.
    EXPECT_FALSE(power->isHoldingSleepDelay());

    wakeNow();
    EXPECT_TRUE(power->isHoldingSleepDelay()); // ready for the next sleep

    // A change of the setting takes effect at once, with no sleep, wake or restart in between.
    AppSettings::shared().setSleepGuardEnabled(false);
    EXPECT_FALSE(power->isHoldingSleepDelay());
    AppSettings::shared().setSleepGuardEnabled(true);
    EXPECT_TRUE(power->isHoldingSleepDelay());

    guard.stopMonitoring();
    EXPECT_FALSE(power->isHoldingSleepDelay());
    // Holds and releases must pair up. This test passes through three of each: held at the start,
    // after the wake and when the setting returns, released after the ejects, when the setting
    // goes off and at the stop.
    EXPECT_EQ(power->holdCount, power->releaseCount);
}

TEST_F(SleepGuardTest, SleepWithNothingToDoLetsTheDelayGoAtOnce)
{
    monitor->listed = {internalDisk()};
    startGuard();
    ASSERT_TRUE(power->isHoldingSleepDelay());

    // No report is awaited, so the delay must already be released when the announcement returns.
    sleepNow(/*expectReport*/ false);

    EXPECT_FALSE(power->isHoldingSleepDelay());
}

TEST_F(SleepGuardTest, NoDelayIsHeldWhileTheSettingIsOff)
{
    // Installed before startGuard(), so the guard meets the setting as off from its very start.
    installPlatform({{QStringLiteral("bf.sleepGuardEnabled"), false}});
    monitor->listed = {drive(QStringLiteral("sdb1"))};
    startGuard();
    sleepNow(/*expectReport*/ false);
    wakeNow(/*expectReport*/ false);

    // Counting holds is stricter than asking whether one is held now: a delay taken and released
    // again would also fail.
    EXPECT_EQ(power->holdCount, 0);
    EXPECT_TRUE(monitor->log.isEmpty());
}

TEST_F(SleepGuardTest, WakeDuringTheSleepEjectsWaitsForThemToEnd)
{
    monitor->listed = {drive(QStringLiteral("sdb1")), drive(QStringLiteral("sdc1"))};
    monitor->ejectDuration = std::chrono::milliseconds(30);
    startGuard();

    // Both announcements are made back to back, without a turn of the event loop between them, so
    // the wake arrives while sdc1 has yet to be ejected.
    power->announceSleep();
    power->announceWake(); // the machine slept and woke while the first eject was still running
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wakeReports.isEmpty(); }, 5000));

    EXPECT_EQ(monitor->log, (QStringList{QStringLiteral("eject drive-sdb1 clean"), QStringLiteral("eject drive-sdc1 clean"),
                                         QStringLiteral("refresh")}));
    // sdc1 is mounted too, although its eject had not ended when the wake came. A wake that took
    // the list at once would have missed it.
    EXPECT_EQ(runner->commandLines(), (QStringList{kDiskutil + QStringLiteral(" mount /dev/sdb1"),
                                                   kDiskutil + QStringLiteral(" mount /dev/sdc1")}));
    EXPECT_TRUE(power->isHoldingSleepDelay()); // awake again: held for the next sleep
}

// The system sleeps once its short delay is over: a sleep announced while the wake road
// still mounts drives ejects at once, and the drives the wake did not reach are the next
// wake's.
TEST_F(SleepGuardTest, ASleepDuringTheWakeRoadEjectsAtOnceAndKeepsTheRestForTheNextWake)
{
    monitor->listed = {drive(QStringLiteral("sdb1")), drive(QStringLiteral("sdc1"))};
    auto& guard = startGuard();
    sleepNow();
    // Neither is listed at wake, so each is mounted by the disk utility, which takes a while.
    runner->setHandler([](const platform::ProcessRequest&) {
        // Runs on the worker thread. It is chosen longer than the limit checked below: 200 ms into
        // the mount about 1300 ms remain, so a sleep that waited for it would exceed 1000 ms.
        QThread::msleep(1500);
        return platform::RecordingProcessRunner::exited(0);
    });
    // With sdb1 and sdc1 off the list, both need the disk utility, while sde1 is mounted and gives
    // the next sleep something to eject.
    monitor->listed = {drive(QStringLiteral("sde1"))}; // plugged in meanwhile
    monitor->log.clear();
    bool delayHeldDuringEject = false;
    // The wake must have taken the delay again before its mounts are over, or this sleep would
    // eject without one.
    monitor->onEject = [&](const DiskVolume&) { delayHeldDuringEject = power->isHoldingSleepDelay(); };

    power->announceWake();
    QTest::qWait(200); // the wake road is mounting sdb1
    QElapsedTimer sinceSleep;
    sinceSleep.start();
    power->announceSleep();
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor->log.contains(QStringLiteral("eject drive-sde1 clean")); }, 5000));
    EXPECT_LT(sinceSleep.elapsed(), 1000) << "the sleep waited for the wake's mount";
    EXPECT_TRUE(delayHeldDuringEject);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sleepReports.size() == 2; }, 5000));
    EXPECT_EQ(sleepReports.last(), QStringList{QStringLiteral("sde1")});

    // The wake's mount of sdb1 ends; sdc1 was not reached and waits for the next wake.
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.unmountedBSDNodesBeforeSleep().size() == 2; }, 5000));
    // The new sleep's drive comes first and the unreached one after it. sdb1 is absent because its
    // mount had already begun and was allowed to finish.
    EXPECT_EQ(guard.unmountedBSDNodesBeforeSleep(), (QStringList{QStringLiteral("sde1"), QStringLiteral("sdc1")}));
    // One command only: once the sleep is announced, the wake road starts no further mount.
    EXPECT_EQ(runner->commandLines(), QStringList{kDiskutil + QStringLiteral(" mount /dev/sdb1")});
    EXPECT_FALSE(power->isHoldingSleepDelay()) << "the delay goes once the sleep's ejects are done";

    // A quick handler replaces the slow one, so the last wake is not held up by 1500 ms per drive.
    runner->setHandler([](const platform::ProcessRequest&) { return platform::RecordingProcessRunner::exited(0); });
    wakeNow();
    EXPECT_EQ(wakeReports.last(), (QStringList{QStringLiteral("sde1"), QStringLiteral("sdc1")}));
}

// A sample drive is ejected in pretence at sleep, but its name is never mounted at wake, and
// a remembered name never matches one.
TEST_F(SleepGuardTest, DemoDrivesNeverReachTheWakeRoad)
{
    DiskVolume sample = drive(QStringLiteral("disk4s1"));
    sample.isDemo = true;
    monitor->listed = {sample, drive(QStringLiteral("sdb1"))};
    // The failed eject keeps the sample listed. A real drive would still be remembered after such
    // a failure, but a sample is not.
    monitor->failingEjects = {sample.id()};
    auto& guard = startGuard();
    sleepNow();
    EXPECT_EQ(guard.unmountedBSDNodesBeforeSleep(), QStringList{QStringLiteral("sdb1")});

    // A sample drive that happens to carry the remembered name is not taken for the drive.
    DiskVolume lookalike = drive(QStringLiteral("sdb1"), /*mounted*/ false);
    lookalike.isDemo = true;
    monitor->listed = {lookalike};
    monitor->log.clear();
    wakeNow();
    EXPECT_EQ(runner->commandLines(), QStringList{kDiskutil + QStringLiteral(" mount /dev/sdb1")});
    EXPECT_FALSE(monitor->log.contains(QStringLiteral("remount ") + lookalike.id()));
}

TEST_F(SleepGuardTest, StartingAgainReplacesTheRegistrationAndStoppingEndsIt)
{
    monitor->listed = {drive(QStringLiteral("sdb1"))};
    auto& guard = startGuard();
    auto second = std::make_shared<RecordingSleepGuardMonitor>(QList<DiskVolume>{drive(QStringLiteral("sdz9"))});
    // Started again without a stop in between. The first monitor must drop out, so that one sleep
    // does not eject through both.
    guard.startMonitoring(second);

    sleepNow();
    EXPECT_TRUE(monitor->log.isEmpty());
    EXPECT_EQ(second->log, QStringList{QStringLiteral("eject drive-sdz9 clean")});

    guard.stopMonitoring();
    second->log.clear();
    wakeNow(/*expectReport*/ false);
    EXPECT_TRUE(second->log.isEmpty());
    // Stopping ends the reactions to events but does not clear the remembered names.
    EXPECT_EQ(guard.unmountedBSDNodesBeforeSleep(), QStringList{QStringLiteral("sdz9")});
}
