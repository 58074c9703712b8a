/*
 * Ejects volumes through the monitor service and checks what the user is told, what happens to the
 * leftover files and what the volume list holds afterwards. The volumes are scripted but lie on
 * real temporary folders, so cleaning deletes real files, while unmounting only takes an entry off
 * the list. A test mounts its volumes, starts the monitor and runs the eject task to its end
 * before it compares toasts, banners and busy marks. The table-driven tests share one fixture
 * across their cases, so they clear the recorded lists and drop the monitor from case to case.
 */
#include "EjectTestVolumes.h"

#include "core/settings/SettingsKeys.h"

using Banner = NotchHUDContent::StatusBanner;

namespace {

class EjectVolumeTest : public EjectFixture {
protected:
    void SetUp() override
    {
        EjectFixture::SetUp();
        ASSERT_TRUE(camFolder.isValid() && nasFolder.isValid());
        cam = camFolder.path();
        nas = nasFolder.path();
    }

    // One folder backs the drives and the other the shares; both are deleted with the fixture,
    // along with anything a case left in them.
    QTemporaryDir camFolder;
    QTemporaryDir nasFolder;
    QString cam;
    QString nas;
};

} // namespace

// For a drive the count in the record decides whether to clean, while a writable share is cleaned
// even at a count of 0. The number in the words is that of the files deleted: the share row counts
// 0, has three files on disk and reports 3, and the row that counts 5 but finds none reads as a
// plain eject.
TEST_F(EjectVolumeTest, TheCleanStepRunsOnlyWhenAskedOnAWritableVolumeWithSomethingToClean)
{
    const struct {
        const char* label;
        bool onShare;
        bool writable;
        qint64 countedLeftovers; // what the record says
        QStringList onDisk;      // what really lies there
        bool cleanGhostFirst;
        bool cleaned;
        QString toast;
        QString eventLabel;
        QString subtitle;
    } cases[] = {
        {"a drive with counted leftovers", false, true, 2, {"._photo.jpg", ".DS_Store"}, true, true,
         "Auto-cleaned 2 ghost files and safely ejected \"VOL\"", "Clean Eject Completed", "Cleaned 2 hidden ghost files"},
        {"not asked to clean", false, true, 2, {"._photo.jpg", ".DS_Store"}, false, false,
         "\"VOL\" safely ejected", "Safely Ejected", "You can safely unplug this drive now"},
        {"a read-only drive is never cleaned", false, false, 2, {"._photo.jpg"}, true, false,
         "\"VOL\" safely ejected", "Safely Ejected", "You can safely unplug this drive now"},
        {"a drive whose record counts nothing", false, true, 0, {".DS_Store"}, true, false,
         "\"VOL\" safely ejected", "Safely Ejected", "You can safely unplug this drive now"},
        {"a writable share is cleaned without a count", true, true, 0, {".DS_Store", "._a.doc", "._b.doc"}, true, true,
         "Auto-cleaned 3 ghost files and safely ejected \"VOL\"", "Clean Eject Completed", "Cleaned 3 hidden ghost files"},
        {"a clean that deletes nothing reads as a plain eject", false, true, 5, {}, true, false,
         "\"VOL\" safely ejected", "Safely Ejected", "You can safely unplug this drive now"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = c.onShare ? nas : cam;
        writeLeftovers(path, c.onDisk);
        // The system disk stays mounted, so the list is not empty when the monitor rescans after
        // the eject.
        mount({systemDisk(), c.onShare ? share(path, QStringLiteral("VOL"), c.writable)
                                       : drive(path, QStringLiteral("sdc1"), QStringLiteral("VOL"), c.writable)});
        // Needed in every case, since the end of the loop installs a new ejector without a
        // handler. It also forgets the paths unmounted so far.
        unmountsTakeVolumesOffTheList();
        auto& m = startMonitor();
        recordToasts(m);
        recordBusyMarks(m);
        // Cleared after the start, so that the exact comparisons below see only what the eject
        // itself produced.
        hudContents.clear();
        toasts.clear();
        busyMarks.clear();
        DiskVolume volume = recordAt(path);
        // Set on a copy of the record, so the count can disagree with what lies on disk.
        volume.ghostFilesCount = c.countedLeftovers;

        finish(m.ejectVolume(volume, c.cleanGhostFirst));

        for (const auto& name : c.onDisk)
            EXPECT_EQ(exists(path, name), !c.cleaned) << name.toStdString();
        // value(0) gives an empty string when nothing was unmounted, so the check fails cleanly
        // instead of reading past the end.
        EXPECT_EQ(unmountedPaths().value(0), path);
        EXPECT_EQ(toastTexts(), QStringList{c.toast});
        // Fatal, because first() must not be called on an empty list.
        ASSERT_EQ(shown<Banner>().size(), 1);
        EXPECT_EQ(shown<Banner>().first(), (Banner{.eventLabel = c.eventLabel,
                                                   .title = "Safe to Remove \"VOL\"",
                                                   .subtitle = c.subtitle,
                                                   .isSuccess = true}));
        EXPECT_FALSE(listed(volume.id())) << "the rescan drops the ejected volume";
        // The mark is set to the volume once and then cleared, with nothing in between.
        EXPECT_EQ(busyMarks, (QStringList{volume.id(), "-"}));
        // Files that were rightly kept would otherwise be found by the next case, which uses the
        // same folder; removing one that is already gone does nothing.
        for (const auto& name : c.onDisk)
            QFile::remove(path + "/" + name);
        monitor.reset();
        // A fresh ejector carries over neither handler nor recorded paths. It has to be installed
        // as well, or later cases would script an object that is not in use.
        ejector = std::make_shared<platform::RecordingDeviceEjector>();
        platform::DeviceEjector::install(ejector);
    }
}

// The desktop, the disk utility and root all refuse, so the eject ends in the blocker lookup. It
// is tried twice: first with a process to name, then with none.
TEST_F(EjectVolumeTest, AFailedEjectKeepsTheVolumeAndStoresItsBlocker)
{
    const struct {
        const char* label;
        AppLanguage language;
        QString inUse;
        QString busy;
        QString eventLabel;
    } cases[] = {
        {"English", AppLanguage::english, "\"VOL\" is in use by vim", "\"VOL\" is busy. Close open files and try again.",
         "Eject Incomplete"},
        {"Traditional Chinese", AppLanguage::zhHant, "「VOL」正被「vim」使用中，無法退出",
         "「VOL」目前忙碌中，請關閉開啟中的檔案後再試", "退出未完成"},
    };
    const qint32 pid = static_cast<qint32>(QCoreApplication::applicationPid()) + 1;
    inspector->setProcess(pid, {.identity = {.name = QStringLiteral("vim")}, .heldPaths = QStringList{cam + "/a.txt"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The language is a setting, so it is in place before the monitor starts.
        installPlatform({{QString::fromLatin1(SettingsKeys::language), rawValue(c.language)}});
        mount({drive(cam, QStringLiteral("sdc1"), QStringLiteral("VOL"))});
        ejector->setHandler([](const QString&) { return false; });
        // The bare "/tools/diskutil" fails whatever the disk utility is asked to do; the quoted
        // form fails the root unmount.
        failCommands({QStringLiteral("/tools/diskutil"), QStringLiteral("'/tools/umount'")});
        auto& m = startMonitor();
        recordToasts(m);
        toasts.clear();
        hudContents.clear();
        // Kept so that the record can be looked up again after each attempt.
        const QString id = recordAt(cam).id();

        setLsofOutput(QStringLiteral("p%1\ncvim\nn%2/a.txt\n").arg(pid).arg(cam).toUtf8());
        finish(m.ejectVolume(recordAt(cam), false));

        // Fatal, like the check after it, because the following lines dereference the result.
        ASSERT_TRUE(listed(id)) << "still mounted, still listed";
        ASSERT_TRUE(listed(id)->blockingProcess);
        EXPECT_EQ(listed(id)->blockingProcess->pid, pid);
        EXPECT_EQ(listed(id)->blockingProcess->appName, "vim");
        EXPECT_EQ(listed(id)->mountState, VolumeMountState::mountedReadWrite);
        ASSERT_EQ(toasts.size(), 1);
        EXPECT_EQ(toasts.first().text, c.inUse);
        EXPECT_EQ(toasts.first().kind, ToastKind::warning);
        // The banner of a failure carries the bare volume name as its title and repeats the
        // toast's text below it.
        EXPECT_EQ(shown<Banner>().value(0), (Banner{.eventLabel = c.eventLabel, .title = "VOL", .subtitle = c.inUse, .isSuccess = false}));
        // The mark has to be cleared on failure too, or the volume would go on showing as busy.
        EXPECT_FALSE(m.isBusyVolumeID());

        // The next attempt finds nobody: the busy text, and the earlier blocker stays.
        setLsofOutput({});
        // The record passed in already holds the blocker of the first attempt, yet the words must
        // follow what this attempt found.
        finish(m.ejectVolume(*listed(id), false));
        EXPECT_EQ(toasts.last().text, c.busy);
        EXPECT_EQ(shown<Banner>().last().subtitle, c.busy);
        ASSERT_TRUE(listed(id)->blockingProcess);
        EXPECT_EQ(listed(id)->blockingProcess->pid, pid);
        monitor.reset();
    }
}

// An engine mount is unmounted directly and then its device is ejected, without the desktop's
// eject.
TEST_F(EjectVolumeTest, AnEngineMountLeavesTheWatchdogsMapWhenEjected)
{
    TestVolume ntfs = drive(cam, QStringLiteral("sdb1"), QStringLiteral("WIN"));
    ntfs.type = QStringLiteral("fuseblk");
    ntfs.values.formatDescription = QStringLiteral("Windows NT File System (NTFS)");
    mount({ntfs});
    volumeList->setPresentDevices({QStringLiteral("sdb1")});
    auto& m = startMonitor();
    // Checked before the eject, so that the absence at the end proves a removal and not that the
    // entry was never there.
    ASSERT_TRUE(m.catalogue().customNTFSBSDByMountPath().contains(cam));
    // Only umount takes the volume off the list; the device eject that follows changes nothing
    // there.
    setOnCommand([this](const platform::ProcessRequest& r) {
        if (r.program == tools->umount)
            takeOffTheList(cam);
    });

    finish(m.ejectVolume(recordAt(cam), false));

    // The whole list is compared, so a fallback command after the successful umount would fail the
    // test.
    EXPECT_EQ(ranCommands(), (QStringList{"/tools/umount " + cam, "/tools/diskutil eject /dev/sdb1"}));
    EXPECT_TRUE(ejector->paths().isEmpty());
    EXPECT_FALSE(m.catalogue().customNTFSBSDByMountPath().contains(cam));
}

// Without a mount point there is nothing to unmount or clean, so no command runs. The count of 4
// and the wish to clean do not change the words: the toast is that of a plain eject.
TEST_F(EjectVolumeTest, AVolumeWithoutAMountPointIsReportedEjectedAtOnce)
{
    auto& m = startMonitor();
    recordToasts(m);
    finish(m.ejectVolume(DiskVolume({.id = QStringLiteral("gone"), .name = QStringLiteral("OLD"), .isExternal = true,
                                     .mountState = VolumeMountState::mountedReadWrite, .ghostFilesCount = 4}),
                         true));
    EXPECT_TRUE(runner->requests().isEmpty());
    EXPECT_TRUE(ejector->paths().isEmpty());
    EXPECT_EQ(toastTexts(), QStringList{"\"OLD\" safely ejected"});
    EXPECT_EQ(shown<Banner>().value(0).eventLabel, "Safely Ejected");
    EXPECT_FALSE(m.isBusyVolumeID());
}

// The question words the clean only when the record counts leftovers, while the clean itself
// follows the same rule as a direct eject. The share row shows the difference: plain words at a
// count of 0, but the file is gone afterwards.
TEST_F(EjectVolumeTest, TheQuestionBeforeAnEjectWordsTheCleanAndCancelChangesNothing)
{
    const struct {
        const char* label;
        bool onShare;
        qint64 counted;
        bool cleanGhostFirst;
        AppLanguage language;
        // The index of the button pressed: 0 ejects, 1 cancels, and no value means the alert was
        // closed, which must act like a cancel.
        std::optional<qsizetype> answer;
        platform::AlertRequest expected;
        bool ejects;
        bool cleans;
    } cases[] = {
        {"leftovers to clean", false, 3, true, AppLanguage::english, 0,
         {.messageText = "Eject \"VOL\"?", .informativeText = "3 hidden Mac files will be removed before safely ejecting.",
          .buttonTitles = {"Clean & Eject", "Cancel"}},
         true, true},
        {"a share without a count gets the plain words but is still cleaned", true, 0, true, AppLanguage::english, 0,
         {.messageText = "Eject \"VOL\"?",
          .informativeText = "This external drive will be safely unmounted so you can unplug it.",
          .buttonTitles = {"Eject", "Cancel"}},
         true, true},
        {"in Traditional Chinese", false, 3, true, AppLanguage::zhHant, 0,
         {.messageText = "確定要退出「VOL」嗎？", .informativeText = "退出前將自動清除 3 個 Mac 隱藏殘留檔，完成後即可安全拔除。",
          .buttonTitles = {"清理並退出", "取消"}},
         true, true},
        {"plainly, in Traditional Chinese", false, 3, false, AppLanguage::zhHant, 0,
         {.messageText = "確定要退出「VOL」嗎？", .informativeText = "將安全卸載此外接磁碟，完成後即可放心拔除。",
          .buttonTitles = {"確認退出", "取消"}},
         true, false},
        {"cancelled", false, 3, true, AppLanguage::english, 1,
         {.messageText = "Eject \"VOL\"?", .informativeText = "3 hidden Mac files will be removed before safely ejecting.",
          .buttonTitles = {"Clean & Eject", "Cancel"}},
         false, false},
        {"closed without an answer", false, 3, true, AppLanguage::english, std::nullopt,
         {.messageText = "Eject \"VOL\"?", .informativeText = "3 hidden Mac files will be removed before safely ejecting.",
          .buttonTitles = {"Clean & Eject", "Cancel"}},
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        installPlatform({{QString::fromLatin1(SettingsKeys::language), rawValue(c.language)}});
        const QString path = c.onShare ? nas : cam;
        // One file lies on disk while most rows count 3, so the number in the question must come
        // from the record and not from the folder.
        writeLeftovers(path, {QStringLiteral(".DS_Store")});
        mount({c.onShare ? share(path, QStringLiteral("VOL")) : drive(path, QStringLiteral("sdc1"), QStringLiteral("VOL"))});
        // Also empties the list of unmounted paths; the rows reuse the same folder, so a cancelled
        // one would otherwise see the eject of an earlier row.
        unmountsTakeVolumesOffTheList();
        alert->shown.clear();
        alert->setAnswer(c.answer);
        workspace->activations = 0;
        auto& m = startMonitor();
        busyMarks.clear();
        recordBusyMarks(m);
        DiskVolume volume = recordAt(path);
        volume.ghostFilesCount = c.counted;

        finish(m.confirmAndEject(volume, c.cleanGhostFirst));

        // The application is brought forward once for the question, whatever the answer.
        EXPECT_EQ(workspace->activations, 1);
        ASSERT_EQ(alert->shown.size(), 1);
        // Compares the button titles with their order, which matters because the answer is an
        // index into them.
        EXPECT_EQ(alert->shown.first(), c.expected);
        EXPECT_EQ(unmountedPaths().contains(path), c.ejects);
        EXPECT_EQ(exists(path, QStringLiteral(".DS_Store")), !c.cleans);
        EXPECT_EQ(busyMarks.isEmpty(), !c.ejects) << "a cancelled question leaves the busy mark alone";
        // The plain and the cancelled rows leave the file behind, so it is removed here for the
        // next one.
        QFile::remove(path + QStringLiteral("/.DS_Store"));
        monitor.reset();
    }
}
