/*
 * Tests the settings sheet together with the stores behind it: switches are clicked, then the
 * settings are read back from a real JSON file and the autostart entry is looked up on disk.
 * useRealStore() drops the settings object and installs the store again, which is how a restart is
 * imitated. Other tests mount fake volumes to see what is announced, switch the language, and
 * check that support actions run after the sheet has closed. The sheet is built on the shared
 * settings, so it has to be gone before those are replaced.
 */
#include "SheetsFixture.h"

#include "console/sheets/SettingsSheetView.h"
#include "console/sheets/SettingsSupportTab.h"
#include "console/sheets/SettingsSwitchRow.h"
#include "console/sheets/SupportServices.h"
#include "monitor/MonitorAnnouncer.h"
#include "platform/linux/JsonFileUserDefaults.h"
#include "platform/linux/XdgAutostartLoginItem.h"
#include "ui/SegmentedPicker.h"
#include "ui/SwitchButton.h"
#include "ui/TintedButton.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

namespace {

// Records what the monitor would show in the notch panel.
class RecordingAnnouncer final : public MonitorAnnouncer {
public:
    void showVolumeMounted(const DiskVolume& volume, DiskMonitorService*, bool, const std::optional<QString>&,
                           bool) override
    {
        mounted.append(volume.name);
    }
    void showStatusBanner(const std::optional<QString>&, const QString&, const QString&, bool) override {}
    void showEjectConfirm(const QList<DiskVolume>&, qint64, DiskMonitorService*) override {}

    // Cleared before each mount by the test that uses it, so it then holds the names from that
    // mount alone.
    QStringList mounted;
};

// The settings sheet over the real settings store of this system (a JSON file) and the
// real login item (an XDG autostart entry), both in a folder of the test's own.
class SettingsSheetTest : public SheetsFixture {
protected:
    void SetUp() override
    {
        SheetsFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        // The config folder is not created here; that is left to the store and the login item when
        // they write.
        storePath = folder.filePath("config/brindleaf/defaults.json");
        autostartPath = folder.filePath("config/autostart/brindleaf.desktop");
        // Comes after the base setup, so that this store and login item are the ones in force
        // during the test.
        useRealStore();
    }

    void TearDown() override
    {
        sheet.reset();
        // The callbacks a test installs can refer to its local variables, which are gone by now.
        // Ones that do nothing take their place.
        SupportServices::install({.checkForUpdates = [] {}, .openFeedbackSheet = [](DiskMonitorService&) {}});
        SheetsFixture::TearDown();
    }

    // A fresh settings object read from the store, as after a restart.
    void useRealStore()
    {
        // The old object still holds the values it has read. With it dropped, the next call of
        // shared() makes a new one that has to read them from the store installed below.
        // References to the old object are invalid from here on.
        AppSettings::resetSharedForTesting();
        platform::UserDefaults::install(std::make_shared<platform::JsonFileUserDefaults>(storePath));
        // The second path is the program the autostart entry should start; it is looked for in the
        // written file later and need not exist.
        platform::LoginItem::install(
            std::make_shared<platform::XdgAutostartLoginItem>(autostartPath, QStringLiteral("/opt/Brindleaf.app/bin/brindleaf")));
    }

    // The flag is set first because a sheet on screen goes with a true value, and the tests detect
    // closing by its return to false. Each call builds a new sheet, so the previous reference is
    // dead afterwards.
    SettingsSheetView& open()
    {
        AppSettings::shared().setIsShowingSettings(true);
        sheet = std::make_unique<SettingsSheetView>(AppSettings::shared(), *monitor);
        present(*sheet);
        return *sheet;
    }

    // Null if the sheet has no row for the key; flip() and the tests use the result unchecked.
    SettingsSwitchRowView* row(SettingsSwitch key) const
    {
        for (auto* r : sheet->switchRows())
            if (r->key() == key)
                return r;
        return nullptr;
    }

    void flip(SettingsSwitch key) { QTest::mouseClick(row(key)->switchButton(), Qt::LeftButton); }

    QTemporaryDir folder;
    QString storePath;
    QString autostartPath;
    std::unique_ptr<SettingsSheetView> sheet;
};

TEST_F(SettingsSheetTest, EverySwitchChangesItsSettingAtOnceAndSurvivesARestart)
{
    open();
    struct Case {
        SettingsSwitch key;
        int tab;
        // A pointer to the getter lets one loop read a different setting for each case.
        bool (AppSettings::*read)() const;
    };
    const Case cases[] = {
        {SettingsSwitch::launchAtLogin, 0, &AppSettings::launchAtLogin},
        {SettingsSwitch::showInternalDrives, 0, &AppSettings::showInternalDrives},
        {SettingsSwitch::autoMountNTFSReadWrite, 1, &AppSettings::autoMountNTFSReadWrite},
        {SettingsSwitch::autoCleanGhostOnEject, 1, &AppSettings::autoCleanGhostOnEject},
        {SettingsSwitch::preventNetworkDSStores, 1, &AppSettings::preventNetworkDSStores},
        {SettingsSwitch::sleepGuardEnabled, 1, &AppSettings::sleepGuardEnabled},
    };
    // The expected values are recorded rather than assumed, since the settings need not start out
    // alike: one that starts true must come back false after the restart, and the other way round.
    QMap<SettingsSwitch, bool> flipped;
    for (const auto& c : cases) {
        // Brings the tab with this row to the front, so that its switch can be clicked.
        QTest::mouseClick(sheet->tabPicker()->segment(c.tab), Qt::LeftButton);
        const bool before = (AppSettings::shared().*c.read)();
        flip(c.key);
        EXPECT_EQ((AppSettings::shared().*c.read)(), !before) << static_cast<int>(c.key);
        EXPECT_EQ(row(c.key)->switchButton()->isChecked(), !before) << "the switch shows what the setting holds";
        flipped[c.key] = !before;
    }
    // Closed right after the last flip: nothing is undone.
    pressKey(*sheet, Qt::Key_Escape);
    EXPECT_FALSE(AppSettings::shared().isShowingSettings());
    EXPECT_FALSE(sheet->isVisible());

    // The sheet refers to the settings object that useRealStore() is about to drop, so it is
    // destroyed first.
    sheet.reset();
    useRealStore();
    for (const auto& c : cases)
        EXPECT_EQ((AppSettings::shared().*c.read)(), flipped[c.key]) << "after a restart: " << static_cast<int>(c.key);
}

TEST_F(SettingsSheetTest, LaunchAtLoginWritesAndRemovesTheAutostartEntry)
{
    auto& s = open();
    ASSERT_FALSE(AppSettings::shared().launchAtLogin());
    // Starting with the switch off and no entry on disk, the first flip must create the file and
    // the second must remove it.
    ASSERT_FALSE(QFile::exists(autostartPath));
    flip(SettingsSwitch::launchAtLogin);
    ASSERT_TRUE(QFile::exists(autostartPath));
    QFile entry(autostartPath);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.contains("[Desktop Entry]"));
    EXPECT_TRUE(text.contains("/opt/Brindleaf.app/bin/brindleaf")) << text.toStdString();
    flip(SettingsSwitch::launchAtLogin);
    EXPECT_FALSE(QFile::exists(autostartPath));
    EXPECT_FALSE(row(SettingsSwitch::launchAtLogin)->switchButton()->isChecked());
    Q_UNUSED(s);
}

TEST_F(SettingsSheetTest, TheNotchPickerDecidesWhatTheNextMountAnnounces)
{
    RecordingAnnouncer announcer;
    // The monitor is given a function that returns the announcer, and the announcer itself stays a
    // local variable of this test.
    monitor->setAnnouncer([&announcer] { return &announcer; });
    QTemporaryDir media;
    const QString stickPath = media.filePath("STICK");
    const QString ext4Path = media.filePath("LINUXDISK");
    // The test keeps its own shared pointer, so it can change the volumes after the list has been
    // installed.
    auto list = std::make_shared<platform::FakeMountedVolumeList>();
    platform::MountedVolumeList::install(list);
    // Describes a removable, external volume of 32 GB with 1 GB free and creates a real folder at
    // its mount path. The name is the last part of the path, so ".../STICK" is announced as STICK.
    const auto drive = [](const QString& path, const QString& device, const QString& type, const QString& description) {
        QDir().mkpath(path);
        return platform::FakeMountedVolumeList::Volume{
            .mount = {.path = path, .source = "/dev/" + device, .typeName = type, .isLocal = true, .isReadOnly = false},
            .values = platform::VolumeResourceValues{.name = QFileInfo(path).fileName(), .totalCapacity = 32'000'000'000,
                                                     .availableCapacity = 1'000'000'000, .isRemovable = true,
                                                     .isEjectable = true, .isInternal = false, .isLocal = true,
                                                     .isReadOnly = false, .formatDescription = description}};
    };
    const auto mount = [&](const QString& path) {
        announcer.mounted.clear();
        // Waits until the coroutine has finished, so the returned names are complete for this
        // mount.
        QCoro::waitFor(monitor->handleVolumeDidMount(QUrl::fromLocalFile(path)));
        return announcer.mounted;
    };

    auto& s = open();
    const auto choose = [&](NotchMountPromptMode mode) {
        const auto options = s.viewModel().notchOptions;
        for (int i = 0; i < options.size(); ++i)
            if (options[i].value == mode) {
                s.notchPicker()->setCurrentIndex(i);
                // QComboBox emits activated only when a user picks an entry, not when the index is
                // set from code, so the signal is sent by hand. If no option matches the mode, the
                // check below fails.
                Q_EMIT s.notchPicker()->activated(i);
            }
        ASSERT_EQ(AppSettings::shared().notchMountPromptMode(), mode);
    };

    list->setVolumes({drive(stickPath, "sdd1", "exfat", "ExFAT")});
    choose(NotchMountPromptMode::off);
    EXPECT_EQ(mount(stickPath), QStringList()) << "Off: the exFAT stick is not announced";
    choose(NotchMountPromptMode::crossPlatformAndNetwork);
    EXPECT_EQ(mount(stickPath), QStringList({"STICK"}));

    // setVolumes() is given the full list, so the stick is named again beside the new drive.
    list->setVolumes({drive(stickPath, "sdd1", "exfat", "ExFAT"), drive(ext4Path, "sde1", "ext4", "Linux")});
    // Still in the cross-platform mode chosen above, where the stick was announced.
    EXPECT_EQ(mount(ext4Path), QStringList()) << "a Linux-only drive is not cross-platform";
    choose(NotchMountPromptMode::allExternal);
    EXPECT_EQ(mount(ext4Path), QStringList({"LINUXDISK"}));
    EXPECT_EQ(AppSettings::shared().notchHUDEnabled(), true);
}

TEST_F(SettingsSheetTest, LanguagePickerRelabelsTheSheetButNotItsOwnOptions)
{
    setLanguage(AppLanguage::english);
    auto& s = open();
    // Segment 0 is Chinese and segment 1 English. Starting from English makes this click a real
    // change.
    QTest::mouseClick(s.languagePicker()->segment(0), Qt::LeftButton);
    EXPECT_EQ(AppSettings::shared().language(), AppLanguage::zhHant);
    EXPECT_EQ(s.windowTitle(), "偏好設定與驅動狀態");
    EXPECT_EQ(s.tabPicker()->segment(0)->text(), "一般");
    EXPECT_EQ(s.doneButton()->text(), "完成");
    // Each option is written in its own language, so it can be recognised whichever language the
    // sheet is in.
    EXPECT_EQ(s.languagePicker()->segment(0)->text(), "繁體中文");
    EXPECT_EQ(s.languagePicker()->segment(1)->text(), "English");
}

TEST_F(SettingsSheetTest, ReturnPressesNothingAndDoneOrTheCloseButtonCloseTheSheet)
{
    auto& s = open();
    const bool before = AppSettings::shared().showInternalDrives();
    // The focus is on the switch because a focused button is where Return could be taken as a
    // click.
    row(SettingsSwitch::showInternalDrives)->switchButton()->setFocus();
    pressKey(s, Qt::Key_Return);
    EXPECT_EQ(AppSettings::shared().showInternalDrives(), before) << "Return is no shortcut for a focused switch";
    EXPECT_TRUE(s.isVisible());
    QTest::mouseClick(s.doneButton(), Qt::LeftButton);
    EXPECT_FALSE(AppSettings::shared().isShowingSettings());

    auto& again = open();
    QTest::mouseClick(again.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(AppSettings::shared().isShowingSettings());
}

TEST_F(SettingsSheetTest, CheckNowAndReportCloseTheSheetBeforeTheirSheetComes)
{
    // Each callback notes whether the settings were still marked as showing when it ran, so two
    // false values mean that the sheet had closed first both times.
    QList<bool> sheetOpenWhenCalled;
    DiskMonitorService* reportedMonitor = nullptr;
    SupportServices::install({.isSupportedDistribution = [] { return true; },
                              .checkForUpdates = [&] { sheetOpenWhenCalled.append(AppSettings::shared().isShowingSettings()); },
                              .openFeedbackSheet =
                                  [&](DiskMonitorService& m) {
                                      sheetOpenWhenCalled.append(AppSettings::shared().isShowingSettings());
                                      reportedMonitor = &m;
                                  }});
    // Chosen before the sheet is built, so that it opens on the support tab.
    AppSettings::shared().setSelectedSettingsTab(2);
    auto& s = open();
    QTest::mouseClick(s.supportTab()->checkNowButton(), Qt::LeftButton);
    // The flag is already false when the click returns, while the callback has yet to run; that is
    // the order the next sheet relies on.
    EXPECT_FALSE(AppSettings::shared().isShowingSettings());
    EXPECT_TRUE(sheetOpenWhenCalled.isEmpty()) << "the check starts after the button's action has returned";
    ASSERT_TRUE(waitUntil([&] { return sheetOpenWhenCalled.size() == 1; }, 2000));

    // The first button closed the sheet, so a new one is opened for the second.
    auto& again = open();
    QTest::mouseClick(again.supportTab()->reportButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sheetOpenWhenCalled.size() == 2; }, 2000));
    EXPECT_EQ(sheetOpenWhenCalled, QList<bool>({false, false}));
    // Compares addresses: the feedback callback must receive this very monitor.
    EXPECT_EQ(reportedMonitor, monitor.get());
}

TEST_F(SettingsSheetTest, TheEngineRowTurnsRedWhenNtfs3gIsMissing)
{
    AppSettings::shared().setSelectedSettingsTab(2);
    // With the FUSE device present, the missing program is what is left to turn the row red.
    engine->setHasFuseDevice(true);
    {
        // The inner block ends the life of this reference before the next open() destroys the
        // sheet it refers to.
        auto& s = open();
        const auto rows = s.supportViewModel().engineRows;
        EXPECT_TRUE(rows[2].isError);
        EXPECT_EQ(s.supportTab()->engineDetails()[2]->text(), "Built-in ntfs-3g read/write engine not found");
    }
    // The snapshot is taken as the sheet is built: a new sheet sees the engine installed.
    engine->setExecutables({"/usr/bin/ntfs-3g", "/sbin/ntfs-3g", "/usr/sbin/ntfs-3g", "/bin/ntfs-3g"});
    auto& s = open();
    EXPECT_FALSE(s.supportViewModel().engineRows[2].isError);
    EXPECT_EQ(s.supportViewModel().engineRows[2].symbol, "checkmark.circle.fill");
}

} // namespace
