/*
 * Checks the detail page built for one volume: its action buttons, eject label, ghost file pill,
 * banners, automation card and specs. Each test passes a volume plus the settings that matter to
 * volumeDetailModel and reads the returned model; small helpers reduce that model to what a case
 * compares. Most tests are tables in which neighboring rows differ in one condition, so a failing
 * row points to the rule that changed. Button positions matter, since several checks index the
 * leading and trailing lists.
 */
#include "ConsoleTestVolumes.h"

#include "console/model/VolumeDetailModel.h"
#include "ui/SystemSymbol.h"

#include <gtest/gtest.h>

namespace {

using Kind = ConsoleActionKind;

// The expected and actual buttons are compared by action alone, leading and trailing apart, so a
// button that changes sides fails the test.
struct Row {
    QList<Kind> leading;
    QList<Kind> trailing;
};

Row kindsOf(const ActionRowModel& row)
{
    Row result;
    for (const auto& b : row.leading)
        result.leading.append(b.action);
    for (const auto& b : row.trailing)
        result.trailing.append(b.action);
    return result;
}

// Takes the volume by value, so the caller's original keeps its own counts and can be reused in
// other rows. The bytes follow from the count at 4096 each: 3 files give 12288 bytes.
DiskVolume withGhosts(DiskVolume v, qint64 count)
{
    v.ghostFilesCount = count;
    v.ghostFilesBytes = count * 4096;
    return v;
}

// The result points into the given model, so that model must be a named variable that outlives the
// pointer. Null means the volume offers no eject button, which is the expected result for
// unmounted and internal volumes.
const DetailButtonModel* eject(const VolumeDetailModel& m)
{
    for (const auto& b : m.hero.actions.trailing)
        if (b.action == Kind::eject)
            return &b;
    return nullptr;
}

// Every symbol the model names draws a real glyph.
void expectGlyphs(const VolumeDetailModel& m)
{
    QStringList names{m.hero.icon.symbolName};
    for (const auto& list : {m.hero.actions.leading, m.hero.actions.trailing})
        for (const auto& b : list)
            names.append(b.symbol);
    for (const auto& item : m.hero.toolsItems)
        names.append(item.symbol);
    if (m.hero.ghostPill)
        names.append(m.hero.ghostPill->symbol);
    // Banners, the pill and the card are optional, so only the parts this volume really has add
    // names. Running this for different volume states is what covers the different symbols.
    for (const auto& banner : {m.dirtyBanner, m.blockerBanner})
        if (banner)
            names << banner->symbol << banner->button.symbol;
    if (m.automation) {
        names << m.automation->titleSymbol << m.automation->rowSymbol;
        if (m.automation->button)
            names << m.automation->button->symbol;
    }
    for (const QString& name : names)
        EXPECT_TRUE(SystemSymbol::hasPaintedGlyph(name)) << name.toStdString();
}

} // namespace

TEST(VolumeDetailModelTest, ActionRowByVolumeState)
{
    // The mount state is plain read-only and only the flag is added, so this row shows that the
    // flag alone withdraws the read/write offer.
    DiskVolume dirty = consoleDrive(QStringLiteral("WIN"), VolumeMountState::mountedReadOnly);
    dirty.hasDirtyBit = true;
    DiskVolume internalRo = consoleInternal(QStringLiteral("data"));
    // The builder gives an internal disk another file system and a writable mount; both must
    // change before the read/write offer can appear. The row then shows that the offer does not
    // depend on the drive being external, while eject does.
    internalRo.fileSystem = FileSystemFormat::ntfs;
    internalRo.mountState = VolumeMountState::mountedReadOnly;
    // Eject is prominent exactly where it is shown without an enable read/write button beside it.
    // In rows without an eject button, ejectProminent is never compared.
    const struct {
        const char* name;
        DiskVolume volume;
        QList<Kind> leading;
        QList<Kind> trailing;
        bool ejectProminent;
    } cases[] = {
        {"ntfs read-only", consoleDrive(QStringLiteral("RO"), VolumeMountState::mountedReadOnly),
         {Kind::openInFinder, Kind::enableReadWrite}, {Kind::eject}, false},
        {"ntfs read-only with dirty flag", dirty, {Kind::openInFinder}, {Kind::eject}, true},
        {"ntfs read/write", consoleDrive(QStringLiteral("RW")), {Kind::openInFinder}, {Kind::eject}, true},
        {"exfat read-only (no offer)", consoleDrive(QStringLiteral("EX"), VolumeMountState::mountedReadOnly, FileSystemFormat::exfat),
         {Kind::openInFinder}, {Kind::eject}, true},
        {"unmounted", consoleDrive(QStringLiteral("OFF"), VolumeMountState::unmounted), {Kind::mount}, {}, false},
        {"internal ntfs read-only", internalRo, {Kind::openInFinder, Kind::enableReadWrite}, {}, false},
        {"network share", consoleShare(QStringLiteral("team")), {Kind::openInFinder}, {Kind::eject}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VolumeDetailModel m = volumeDetailModel({.volume = c.volume});
        const Row row = kindsOf(m.hero.actions);
        EXPECT_EQ(row.leading, c.leading);
        EXPECT_EQ(row.trailing, c.trailing);
        // Rows without eject skip this block; the comparison of the trailing list above has
        // already confirmed that the button is absent.
        if (const DetailButtonModel* e = eject(m)) {
            EXPECT_EQ(e->look.style == ButtonLook::Style::prominent, c.ejectProminent);
            EXPECT_EQ(e->look.weight, c.ejectProminent ? QFont::DemiBold : QFont::Medium);
        }
        expectGlyphs(m);
    }
}

TEST(VolumeDetailModelTest, EjectFlagAndItsLabel)
{
    const DiskVolume writable = consoleDrive(QStringLiteral("RW"));
    const DiskVolume readOnly = consoleDrive(QStringLiteral("RO"), VolumeMountState::mountedReadOnly, FileSystemFormat::exfat);
    // On a drive the flag needs a writable mount and leftover files, and the setting has no say: 3
    // files with the setting off still give true, none with it on give false. On a share the flag
    // equals the setting, with no count needed. A read-only volume never gets it.
    const struct {
        const char* name;
        DiskVolume volume;
        bool setting;
        bool flag;
    } cases[] = {
        {"setting on, writable, no leftovers", writable, true, false},
        {"setting off, writable with leftovers", withGhosts(writable, 3), false, true},
        {"setting on, writable with leftovers", withGhosts(writable, 3), true, true},
        {"share, setting on", consoleShare(QStringLiteral("team")), true, true},
        {"share, setting off", consoleShare(QStringLiteral("team")), false, false},
        {"read-only with leftovers, setting on", withGhosts(readOnly, 5), true, false},
        {"read-only with leftovers, setting off", withGhosts(readOnly, 5), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VolumeDetailModel m = volumeDetailModel({.volume = c.volume, .autoCleanGhostOnEject = c.setting});
        const DetailButtonModel* e = eject(m);
        // Must stop the test, because the lines below dereference the pointer.
        ASSERT_TRUE(e);
        EXPECT_EQ(e->cleanGhostFirst, c.flag);
        // The button and the standalone function have to agree; otherwise the label could promise
        // a cleaning that the caller working from detailCleanFlag does not ask for.
        EXPECT_EQ(detailCleanFlag(c.volume, c.setting), c.flag);
        // The label says what the click does.
        EXPECT_EQ(e->text, c.flag ? QStringLiteral("Clean & Eject") : QStringLiteral("Eject"));
        EXPECT_EQ(e->symbol, c.flag ? QStringLiteral("sparkles") : QStringLiteral("eject.fill"));
    }
}

TEST(VolumeDetailModelTest, BusyDisablesOnlyThisVolumesLongOperations)
{
    // The volume is set up so that every affected control exists: read-only NTFS gives the enable
    // button at leading[1], and the blocking process gives the banner with its own button. A dirty
    // flag would remove the enable button and make that index invalid.
    DiskVolume v = withGhosts(consoleDrive(QStringLiteral("RO"), VolumeMountState::mountedReadOnly), 2);
    v.hasDirtyBit = false;
    v.blockingProcess = BlockingProcessInfo{.pid = 7, .appName = QStringLiteral("vlc"), .openFilePath = QStringLiteral("/m/a")};
    // A different volume's id must behave just like no id at all: work on one drive leaves the
    // buttons of the others usable.
    for (const auto& [busyID, busy] : {std::pair{std::optional<QString>(v.id()), true},
                                      std::pair{std::optional<QString>(QStringLiteral("phys-other")), false},
                                      std::pair{std::optional<QString>(), false}}) {
        SCOPED_TRACE(busy ? "busy" : "not busy");
        const VolumeDetailModel m = volumeDetailModel({.volume = v, .busyVolumeID = busyID});
        EXPECT_EQ(m.hero.actions.showsSpinner, busy);
        EXPECT_TRUE(m.hero.actions.leading[0].isEnabled); // Open in Finder never
        EXPECT_EQ(m.hero.actions.leading[1].isEnabled, !busy);
        EXPECT_EQ(m.hero.actions.trailing[0].isEnabled, !busy);
        ASSERT_TRUE(m.blockerBanner);
        EXPECT_EQ(m.blockerBanner->button.isEnabled, !busy);
    }
    // An unmounted volume has only the mount button, in the leading list, and nothing trailing.
    // The spinner therefore moves next to the leading buttons.
    const DiskVolume off = consoleDrive(QStringLiteral("OFF"), VolumeMountState::unmounted);
    const VolumeDetailModel m = volumeDetailModel({.volume = off, .busyVolumeID = off.id()});
    EXPECT_FALSE(m.hero.actions.leading[0].isEnabled);
    EXPECT_TRUE(m.hero.actions.spinnerAfterLeading);
    EXPECT_FALSE(m.hero.ghostPill); // no pill on an unmounted volume
}

TEST(VolumeDetailModelTest, GhostPill)
{
    const DiskVolume rw = consoleDrive(QStringLiteral("RW"));
    const DiskVolume ro = consoleDrive(QStringLiteral("RO"), VolumeMountState::mountedReadOnly, FileSystemFormat::exfat);
    // The expected text stops at the opening bracket, because what follows depends on how the size
    // is formatted. The clean button needs both leftover files and a writable mount, so the
    // read-only row reports 4 files without offering to remove them.
    const struct {
        const char* name;
        DiskVolume volume;
        AppLanguage language;
        const char* symbol;
        const char* textStart;
        bool cleanNow;
    } cases[] = {
        {"none", rw, AppLanguage::english, "checkmark.seal.fill", "No Ghost Files", false},
        {"none zh", rw, AppLanguage::zhHant, "checkmark.seal.fill", "無隱藏垃圾檔", false},
        {"read-only with files", withGhosts(ro, 4), AppLanguage::english, "leaf.fill", "4 Mac ghost files (", false},
        {"writable with three", withGhosts(rw, 3), AppLanguage::english, "leaf.fill", "3 Mac ghost files (", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The pill is copied out of a temporary model, so it stays valid after this statement. A
        // reference to it would not.
        const auto pill = volumeDetailModel({.volume = c.volume, .language = c.language}).hero.ghostPill;
        ASSERT_TRUE(pill);
        EXPECT_EQ(pill->symbol, QString::fromLatin1(c.symbol));
        EXPECT_TRUE(pill->text.startsWith(QString::fromUtf8(c.textStart))) << pill->text.toStdString();
        EXPECT_EQ(pill->cleanNow.has_value(), c.cleanNow);
        if (pill->cleanNow) {
            EXPECT_TRUE(pill->cleanNow->isEnabled); // not disabled while busy
        }
    }
}

TEST(VolumeDetailModelTest, HeroSubtitleToolsMenuAndCards)
{
    DiskVolume share = consoleShare(QStringLiteral("team"));
    EXPECT_EQ(volumeDetailModel({.volume = share}).hero.subtitle, QStringLiteral("Network · //nas.local/team"));
    // With no network source the subtitle falls back to the mount point instead of leaving the
    // part after the dot empty.
    share.networkSource.reset();
    EXPECT_EQ(volumeDetailModel({.volume = share}).hero.subtitle, QStringLiteral("Network · /media/user/team"));
    EXPECT_FALSE(volumeDetailModel({.volume = share, .isSafeExternalTarget = false}).hero.showsToolsMenu);

    const DiskVolume drive = consoleDrive(QStringLiteral("RW"));
    // The tools menu depends on isSafeExternalTarget, which the caller decides and passes in. The
    // destructive item comes last, behind a divider, away from renaming.
    const VolumeDetailModel m = volumeDetailModel({.volume = drive, .isSafeExternalTarget = true});
    EXPECT_EQ(m.hero.subtitle, QStringLiteral("USB 3.2 · /dev/sdb1"));
    ASSERT_TRUE(m.hero.showsToolsMenu);
    ASSERT_EQ(m.hero.toolsItems.size(), 2);
    EXPECT_EQ(m.hero.toolsItems[0].text, QStringLiteral("Rename Drive…"));
    EXPECT_TRUE(m.hero.toolsItems[1].isDestructive);
    EXPECT_TRUE(m.hero.toolsItems[1].dividerBefore);
    ASSERT_TRUE(m.automation);
    EXPECT_FALSE(m.automation->isNetworkShare);
    EXPECT_EQ(m.automation->switchIsOn, false);
    EXPECT_FALSE(m.dirtyBanner);

    // A mounted internal disk: no tools menu, no automation card.
    const VolumeDetailModel internal = volumeDetailModel({.volume = consoleInternal(QStringLiteral("root")), .isSafeExternalTarget = false});
    EXPECT_FALSE(internal.hero.showsToolsMenu);
    EXPECT_FALSE(internal.automation);

    // The dirtyLocked state brings up the banner by itself; this test does not touch hasDirtyBit.
    DiskVolume dirty = consoleDrive(QStringLiteral("WIN"), VolumeMountState::dirtyLocked);
    const VolumeDetailModel locked = volumeDetailModel({.volume = dirty});
    ASSERT_TRUE(locked.dirtyBanner);
    EXPECT_EQ(locked.hero.storageBar.gradient, StorageBarGradient::dirtyLocked);
    EXPECT_EQ(locked.dirtyBanner->descriptionMaxLines, 0); // never cut
}

TEST(VolumeDetailModelTest, NetworkCardChooseFolderAndSpecs)
{
    // The card is present in all three states, and only its button reacts: choosing a folder needs
    // a share that is mounted and writable.
    const struct {
        const char* name;
        DiskVolume volume;
        bool enabled;
    } cases[] = {
        {"mounted writable", consoleShare(QStringLiteral("a")), true},
        {"mounted read-only", consoleShare(QStringLiteral("b"), VolumeMountState::mountedReadOnly), false},
        {"unmounted", consoleShare(QStringLiteral("c"), VolumeMountState::unmounted), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto card = volumeDetailModel({.volume = c.volume}).automation;
        // Card and button are both optional and are dereferenced next, so one combined check ends
        // the test before either could be read while empty.
        ASSERT_TRUE(card && card->isNetworkShare && card->button);
        EXPECT_EQ(card->button->isEnabled, c.enabled);
    }
    const auto zh = volumeDetailModel({.volume = consoleShare(QStringLiteral("a")), .language = AppLanguage::zhHant}).automation;
    EXPECT_EQ(zh->title, QStringLiteral("網路共享清理守護"));
    EXPECT_EQ(zh->button->text, QStringLiteral("選擇資料夾"));
    // The share is built a second time just for its id. It equals the first because both come from
    // the name "a", which makes this very volume the busy one.
    const auto busy = volumeDetailModel({.volume = consoleShare(QStringLiteral("a")), .busyVolumeID = consoleShare(QStringLiteral("a")).id()});
    EXPECT_FALSE(busy.automation->button->isEnabled);

    // An unmounted drive keeps all three specs, and the third shows a dash rather than being
    // dropped, so the positions stay the same.
    DiskVolume off = consoleDrive(QStringLiteral("OFF"), VolumeMountState::unmounted, FileSystemFormat::hfsPlus);
    const auto specs = volumeDetailModel({.volume = off}).specs;
    ASSERT_EQ(specs.size(), 3);
    EXPECT_EQ(specs[0].value, QStringLiteral("Mac OS Extended"));
    EXPECT_EQ(specs[1].value, QStringLiteral("/dev/sdb1"));
    EXPECT_EQ(specs[2].value, QStringLiteral("—"));
}
