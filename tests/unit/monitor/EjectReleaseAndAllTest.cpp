/*
 * Covers ejects that go beyond one idle drive: ending the process that blocks a volume, ejecting
 * everything at once, asking in the panel first, and ejecting the current selection. Volumes are
 * temporary folders listed as mounted, some with real leftover files, while unmounts, signals and
 * the desktop's eject go to fakes. Table tests start a new monitor for each case, so settings go
 * in before `startMonitor()`. `waitForCount()` precedes ejects that depend on leftovers, because
 * these are counted only after the scan. Demo drives wait on the fake clock, which the tests
 * advance.
 */
#include "EjectTestVolumes.h"

#include "core/settings/SettingsKeys.h"

#include <QElapsedTimer>

using Banner = NotchHUDContent::StatusBanner;
using EjectConfirm = NotchHUDContent::EjectConfirm;
using namespace std::chrono_literals;

namespace {

// One process that holds the volume until it is asked to end, and needs a moment to go.
class EndingProcessInspector final : public platform::ProcessInspector {
public:
    EndingProcessInspector(qint32 pid, QStringList held, std::chrono::milliseconds lingering)
        : m_pid(pid), m_held(std::move(held)), m_lingering(lingering)
    {
    }

    // Answers for the one pid, and only until the process has ended; after that it is unknown.
    std::optional<platform::ProcessIdentity> identity(qint32 pid) const override
    {
        if (pid != m_pid || ended())
            return std::nullopt;
        return platform::ProcessIdentity{.name = QStringLiteral("vim")};
    }
    std::optional<QStringList> heldPaths(qint32 pid) const override
    {
        if (pid != m_pid || ended())
            return std::nullopt;
        return m_held;
    }
    // Every signal is recorded, but only the first one for this pid starts the clock, so repeating
    // it does not prolong the wait. The answer is false for other pids.
    bool sendSignal(qint32 pid, platform::ProcessSignal signal) override
    {
        std::lock_guard lock(m_mutex);
        m_signals.append(signal);
        if (pid == m_pid && !m_clock.isValid())
            m_clock.start();
        return pid == m_pid;
    }

    // False until a signal has come, then true once `m_lingering` has passed. It takes the mutex,
    // which is not recursive, so a caller must not hold it already.
    bool ended() const
    {
        std::lock_guard lock(m_mutex);
        return m_clock.isValid() && m_clock.elapsed() >= m_lingering.count();
    }
    QList<platform::ProcessSignal> sentSignals() const
    {
        std::lock_guard lock(m_mutex);
        return m_signals;
    }

private:
    qint32 m_pid;
    QStringList m_held;
    std::chrono::milliseconds m_lingering;
    // Guards the clock and the signal list; the fields above are set once and read without it.
    // Mutable because const methods lock it too.
    mutable std::mutex m_mutex;
    QElapsedTimer m_clock;
    QList<platform::ProcessSignal> m_signals;
};

class EjectReleaseAndAllTest : public EjectFixture {
protected:
    // The base is set up first. A failed assertion here keeps the test body from running, so the
    // tests can use the paths without further checks.
    void SetUp() override
    {
        EjectFixture::SetUp();
        ASSERT_TRUE(camFolder.isValid() && nasFolder.isValid() && backupFolder.isValid());
        cam = camFolder.path();
        nas = nasFolder.path();
        backup = backupFolder.path();
    }

    // Waits until the measurement after the scan has counted the leftovers at the path.
    void waitForCount(const QString& path, qint64 count)
    {
        ASSERT_TRUE(waitUntil([&] { return recordAt(path).ghostFilesCount == count; }))
            << "counted " << recordAt(path).ghostFilesCount << " at " << path.toStdString();
    }

    QTemporaryDir camFolder;
    QTemporaryDir nasFolder;
    QTemporaryDir backupFolder;
    QString cam;
    QString nas;
    QString backup;
};

} // namespace

TEST_F(EjectReleaseAndAllTest, ForceReleaseEndsTheBlockerWaitsForItAndEjects)
{
    const struct {
        const char* label;
        bool autoClean;
        qint64 countAfter;
    } cases[] = {
        {"leftovers count as gone when ejects clean them", true, 0},
        {"and stay counted when they do not", false, 2},
    };
    // A pid other than the test's own; the fake inspector answers for it, so no real process is
    // signalled.
    const qint32 pid = static_cast<qint32>(QCoreApplication::applicationPid()) + 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        installPlatform({{QString::fromLatin1(SettingsKeys::autoCleanGhostOnEject), c.autoClean}});
        writeLeftovers(cam, {QStringLiteral(".DS_Store"), QStringLiteral("._x.jpg")});
        mount({drive(cam, QStringLiteral("sdc1"), QStringLiteral("CAM"))});
        auto ending = std::make_shared<EndingProcessInspector>(pid, QStringList{cam + "/clip.mov"}, 300ms);
        platform::ProcessInspector::install(ending);
        // Only the desktop's eject can work, and only once the process has really gone.
        ejector->setHandler([&](const QString& path) {
            // Refuses while the process lives. An eject tried straight after the signal fails, so
            // success shows that the process was given its 300 ms.
            if (!ending->ended())
                return false;
            takeOffTheList(path);
            return true;
        });
        // Takes away the command-line way out, which leaves the desktop's eject.
        failCommands({QStringLiteral("/tools/")});
        auto& m = startMonitor();
        recordToasts(m);
        toasts.clear();
        hudContents.clear();
        waitForCount(cam, 2);
        DiskVolume volume = recordAt(cam);
        // The blocker is set on the copy that is passed, as if an earlier eject had found it.
        volume.blockingProcess = BlockingProcessInfo{.pid = pid, .appName = QStringLiteral("vim"), .openFilePath = cam + "/clip.mov"};

        finish(m.forceReleaseAndEject(volume));

        EXPECT_EQ(ending->sentSignals(), QList{platform::ProcessSignal::terminate});
        const auto record = listed(volume.id());
        ASSERT_TRUE(record) << "no rescan: the system's unmount event brings the next one";
        EXPECT_EQ(record->mountState, VolumeMountState::unmounted);
        EXPECT_FALSE(record->mountPoint);
        EXPECT_FALSE(record->blockingProcess);
        EXPECT_EQ(record->ghostFilesCount, c.countAfter);
        EXPECT_EQ(toastTexts(), QStringList{"Closed \"vim\" and safely ejected \"CAM\""});
        EXPECT_TRUE(hudContents.isEmpty()) << "no banner";
        EXPECT_FALSE(m.isBusyVolumeID());
        // Ends this monitor before the next round installs new settings, then removes leftovers
        // that the round may have kept. Removing a file that is gone already just returns false.
        monitor.reset();
        QFile::remove(cam + "/.DS_Store");
        QFile::remove(cam + "/._x.jpg");
    }
}

TEST_F(EjectReleaseAndAllTest, AForceReleaseThatStillCannotEjectReportsTheFailure)
{
    const qint32 pid = static_cast<qint32>(QCoreApplication::applicationPid()) + 1;
    mount({drive(cam, QStringLiteral("sdc1"), QStringLiteral("CAM"))});
    ejector->setHandler([](const QString&) { return false; });
    // Fails umount both as a plain command and in its quoted form, so together with the refusing
    // ejector no way is left.
    failCommands({QStringLiteral("/tools/"), QStringLiteral("'/tools/umount'")});
    inspector->setProcess(pid, {.identity = {.name = QStringLiteral("rsync")}, .heldPaths = QStringList{cam}});
    // lsof's field format: p for the pid, c for the command, n for the path. It names the same
    // process as the inspector, so both sources agree on the blocker.
    setLsofOutput(QStringLiteral("p%1\ncrsync\nn%2\n").arg(pid).arg(cam).toUtf8());
    auto& m = startMonitor();
    recordToasts(m);
    DiskVolume volume = recordAt(cam);
    volume.blockingProcess = BlockingProcessInfo{.pid = pid, .appName = QStringLiteral("rsync"), .openFilePath = cam};

    finish(m.forceReleaseAndEject(volume));

    EXPECT_EQ(inspector->sentSignals().value(0).second, platform::ProcessSignal::terminate);
    EXPECT_EQ(listed(volume.id())->mountState, VolumeMountState::mountedReadWrite);
    // The test set a blocker on its own copy alone, so this one was written into the catalogue by
    // the failed attempt.
    EXPECT_EQ(listed(volume.id())->blockingProcess->appName, "rsync");
    EXPECT_EQ(toastTexts(), QStringList{"\"CAM\" is in use by rsync"});
    EXPECT_EQ(shown<Banner>().value(0).eventLabel, "Eject Incomplete");
    EXPECT_FALSE(m.isBusyVolumeID());
}

TEST_F(EjectReleaseAndAllTest, ForceReleaseWithoutABlockerDoesNothing)
{
    mount({drive(cam, QStringLiteral("sdc1"), QStringLiteral("CAM"))});
    auto& m = startMonitor();
    recordBusyMarks(m);
    // With no blocking process on the record, the call returns before it marks the volume busy.
    finish(m.forceReleaseAndEject(recordAt(cam)));
    EXPECT_TRUE(busyMarks.isEmpty());
    EXPECT_TRUE(runner->requests().isEmpty());
    EXPECT_TRUE(ejector->paths().isEmpty());
}

TEST_F(EjectReleaseAndAllTest, TheBusyDemoDriveNamesPreviewFirstThenEjects)
{
    auto& m = startMonitor();
    m.setIsDemoModeEnabled(true);
    recordToasts(m);
    const QString id = QStringLiteral("demo-exfat-busy");
    const DiskVolume sd = *listed(id);

    auto first = m.ejectVolume(sd, true);
    // 1 ms short of the limit; the single step below completes the 300 ms and lets the eject
    // finish.
    clock->advance(299ms);
    settle();
    EXPECT_FALSE(listed(id)->blockingProcess) << "the blocker shows after 0.3 s";
    clock->advance(1ms);
    finish(std::move(first));
    const auto blocker = listed(id)->blockingProcess;
    ASSERT_TRUE(blocker);
    EXPECT_EQ(*blocker, (BlockingProcessInfo{.pid = 4821,
                                             .appName = "Preview",
                                             .openFilePath = *sd.mountPoint + "/DCIM/100MEDIA/DSC09481.RAW",
                                             .bundleIdentifier = QStringLiteral("com.apple.Preview")}));
    EXPECT_EQ(toastTexts(), QStringList{"Volume is in use by Preview. Click Force Release to eject safely."});
    EXPECT_EQ(listed(id)->mountState, VolumeMountState::mountedReadWrite);
    EXPECT_FALSE(m.isBusyVolumeID());

    // With the blocker set, the next eject goes through (simulated).
    finishWithClock(m.ejectVolume(*listed(id), true));
    EXPECT_EQ(listed(id)->mountState, VolumeMountState::unmounted);
    EXPECT_FALSE(listed(id)->mountPoint);
    EXPECT_FALSE(listed(id)->blockingProcess);
    // This eject was asked to clean, so the count drops to 0 and the toast names the 142 files.
    EXPECT_EQ(listed(id)->ghostFilesCount, 0);
    EXPECT_EQ(toastTexts().last(), "Auto-cleaned 142 ghost files and safely ejected \"SanDisk Extreme Pro SD\"");
    EXPECT_TRUE(runner->requests().isEmpty());
    EXPECT_TRUE(ejector->paths().isEmpty());
}

TEST_F(EjectReleaseAndAllTest, TheDemoForceReleaseTouchesNoProcess)
{
    auto& m = startMonitor();
    m.setIsDemoModeEnabled(true);
    recordToasts(m);
    const QString id = QStringLiteral("demo-exfat-busy");
    // This first eject is only there to make the blocker appear; the release needs it on the
    // record.
    finishWithClock(m.ejectVolume(*listed(id), false));

    auto release = m.forceReleaseAndEject(*listed(id));
    // 1 ms short of 450 ms, so the drive must still be mounted.
    clock->advance(449ms);
    settle();
    EXPECT_EQ(listed(id)->mountState, VolumeMountState::mountedReadWrite) << "0.45 s have not passed";
    finishWithClock(std::move(release));

    EXPECT_EQ(listed(id)->mountState, VolumeMountState::unmounted);
    EXPECT_FALSE(listed(id)->blockingProcess);
    EXPECT_EQ(toastTexts().last(), "Closed \"Preview\" and safely ejected \"SanDisk Extreme Pro SD\"");
    EXPECT_TRUE(inspector->sentSignals().isEmpty());
    EXPECT_TRUE(runner->requests().isEmpty());
}

TEST_F(EjectReleaseAndAllTest, EjectAllTakesEveryMountedDriveAndShareInListOrder)
{
    // A given flag wins, otherwise the setting decides. In the third row the setting is on and the
    // flag false, so the leftovers stay.
    const struct {
        const char* label;
        bool autoClean;
        std::optional<bool> flag;
        bool cleaned;
    } cases[] = {
        {"no flag: the setting, off", false, std::nullopt, false},
        {"no flag: the setting, on", true, std::nullopt, true},
        {"the panel's answer wins over the setting", true, false, false},
        {"and the other way round", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        installPlatform({{QString::fromLatin1(SettingsKeys::autoCleanGhostOnEject), c.autoClean}});
        writeLeftovers(cam, {QStringLiteral(".DS_Store")});
        mount({systemDisk(), drive(cam, QStringLiteral("sdc1"), QStringLiteral("CAM")), share(nas, QStringLiteral("NAS"))});
        unmountsTakeVolumesOffTheList();
        auto& m = startMonitor();
        waitForCount(cam, 1);

        finish(m.ejectAllExternalVolumes(c.flag));

        // The system disk is listed as well but is left alone; the drive and the share go in the
        // order of the list.
        EXPECT_EQ(unmountedPaths(), (QStringList{cam, nas}));
        EXPECT_EQ(exists(cam, QStringLiteral(".DS_Store")), !c.cleaned);
        EXPECT_EQ(m.ejectableVolumes().size(), 0);
        monitor.reset();
        QFile::remove(cam + "/.DS_Store");
    }
}

TEST_F(EjectReleaseAndAllTest, TheEjectAllRequestAsksInThePanelOnlyWhenWritableLeftoversWouldGo)
{
    // The question needs both the panel switched on and leftovers that can be deleted; if either
    // is missing, the drives go at once.
    const struct {
        const char* label;
        bool notchOn;
        bool camWritable;
        bool asks;
    } cases[] = {
        {"leftovers on a writable drive", true, true, true},
        {"leftovers only on a read-only drive", true, false, false},
        {"the panel is off", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        installPlatform({{QString::fromLatin1(SettingsKeys::notchMountPromptMode), c.notchOn ? "all_external" : "off"}});
        writeLeftovers(cam, {QStringLiteral(".DS_Store"), QStringLiteral("._a.jpg")});
        mount({drive(cam, QStringLiteral("sdc1"), QStringLiteral("CAM"), c.camWritable),
               drive(backup, QStringLiteral("sdd1"), QStringLiteral("BACKUP"))});
        unmountsTakeVolumesOffTheList();
        hudContents.clear();
        auto& m = startMonitor();
        waitForCount(cam, 2);
        // Taken before the request, because the volumes may have left the list afterwards.
        const QStringList mountedIDs{recordAt(cam).id(), recordAt(backup).id()};

        finish(m.requestEjectAll());

        if (c.asks) {
            const auto asked = shown<EjectConfirm>();
            ASSERT_EQ(asked.size(), 1);
            QStringList ids;
            for (const auto& v : asked.first().volumes)
                ids.append(v.id());
            // The question covers both mounted drives, so BACKUP is named too although the 2
            // leftovers are on CAM.
            EXPECT_EQ(ids, mountedIDs);
            EXPECT_EQ(asked.first().ghostCount, 2);
            EXPECT_TRUE(unmountedPaths().isEmpty()) << "nothing goes before the answer";
        } else {
            EXPECT_TRUE(shown<EjectConfirm>().isEmpty());
            EXPECT_EQ(unmountedPaths(), (QStringList{cam, backup}));
            // The automatic-clean setting (on) cleans only what can be written.
            EXPECT_EQ(exists(cam, QStringLiteral(".DS_Store")), !c.camWritable);
        }
        monitor.reset();
        QFile::remove(cam + "/.DS_Store");
        QFile::remove(cam + "/._a.jpg");
    }
}

TEST_F(EjectReleaseAndAllTest, WithNothingMountedTheEjectAllRequestShowsNothing)
{
    mount({systemDisk()});
    auto& m = startMonitor();
    recordToasts(m);
    // The system disk does not count as something to eject, so the request ends without a
    // question, a toast or a command.
    finish(m.requestEjectAll());
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_TRUE(hudContents.isEmpty());
    EXPECT_TRUE(runner->requests().isEmpty());
    EXPECT_TRUE(ejector->paths().isEmpty());
}

TEST_F(EjectReleaseAndAllTest, TheMenuEjectTakesOnlyAMountedExternalSelection)
{
    writeLeftovers(cam, {QStringLiteral(".DS_Store")});
    mount({systemDisk(), drive(cam, QStringLiteral("sdc1"), QStringLiteral("CAM"))});
    unmountsTakeVolumesOffTheList();
    auto& m = startMonitor();
    waitForCount(cam, 1);

    m.setSelectedVolumeID(recordAt(QStringLiteral("/")).id());
    finish(m.cleanAndEjectSelected());
    EXPECT_TRUE(unmountedPaths().isEmpty()) << "the system disk is not external";

    const QString camID = recordAt(cam).id();
    // Only the catalogue changes: the drive is still in the mount list, so the state on the record
    // alone must stop the eject.
    m.updateVolume(camID, [](DiskVolume& v) { v.mountState = VolumeMountState::unmounted; });
    m.setSelectedVolumeID(camID);
    finish(m.cleanAndEjectSelected());
    EXPECT_TRUE(unmountedPaths().isEmpty()) << "an unmounted selection";

    m.updateVolume(camID, [](DiskVolume& v) { v.mountState = VolumeMountState::mountedReadWrite; });
    // The selection is still CAM from above. The single path in the result also shows that the two
    // earlier calls unmounted nothing.
    finish(m.cleanAndEjectSelected());
    EXPECT_EQ(unmountedPaths(), QStringList{cam});
    EXPECT_FALSE(exists(cam, QStringLiteral(".DS_Store"))) << "its leftovers went first";
}
