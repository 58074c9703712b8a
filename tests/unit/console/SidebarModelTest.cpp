/*
 * Checks how the sidebar model turns lists of volumes into sections, rows and the eject-all bar.
 * The section tests feed whole SidebarInputs to sidebarModel, while the row test calls
 * sidebarRowModel directly, so that dot, badge and selection can be checked one volume at a time.
 * The volumes come from the shared console builders and are adjusted where a case needs a blocker
 * or a dirty flag. The external section comes first in every case, and the tests index the
 * sections on that basis.
 */
#include "ConsoleTestVolumes.h"

#include "console/model/SidebarModel.h"
#include "ui/SystemSymbol.h"

#include <gtest/gtest.h>

namespace {

using Kind = SidebarSectionModel::Kind;

// Reduces the model to its section kinds in order, so one list comparison catches a missing, an
// extra and a misplaced section.
QList<Kind> kinds(const SidebarModel& model)
{
    QList<Kind> result;
    for (const auto& section : model.sections)
        result.append(section.kind);
    return result;
}

} // namespace

TEST(SidebarModelTest, SectionsAndEjectAllBar)
{
    const DiskVolume mounted = consoleDrive(QStringLiteral("WORK"));
    const DiskVolume unmounted = consoleDrive(QStringLiteral("OLD"), VolumeMountState::unmounted);
    const DiskVolume share = consoleShare(QStringLiteral("team"));
    const DiskVolume system = consoleInternal(QStringLiteral("root"));
    // The external section is there even with nothing to list, and then holds a placeholder. The
    // network and internal sections appear only when they have volumes, and the internal one also
    // needs its setting. Eject-all needs at least one mounted external drive: {unmounted, mounted}
    // offers it, {unmounted} does not. The "all three" row leaves showInternalDrives unset and so
    // relies on internal drives being shown by default.
    const struct {
        const char* name;
        SidebarInputs inputs;
        QList<Kind> sections;
        bool placeholder;
        bool ejectAll;
    } cases[] = {
        {"nothing listed", {}, {Kind::external}, true, false},
        // Mounted network shares alone do not offer eject-all.
        {"only a share", {.networkVolumes = {share}}, {Kind::external, Kind::network}, true, false},
        {"drives all unmounted", {.externalVolumes = {unmounted}}, {Kind::external}, false, false},
        {"one drive mounted", {.externalVolumes = {unmounted, mounted}}, {Kind::external}, false, true},
        {"internal shown", {.internalVolumes = {system}, .showInternalDrives = true}, {Kind::external, Kind::internal}, true, false},
        {"internal hidden", {.internalVolumes = {system}, .showInternalDrives = false}, {Kind::external}, true, false},
        {"internal on, none listed", {.showInternalDrives = true}, {Kind::external}, true, false},
        {"all three", {.externalVolumes = {mounted}, .networkVolumes = {share}, .internalVolumes = {system}},
         {Kind::external, Kind::network, Kind::internal}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SidebarModel model = sidebarModel(c.inputs);
        EXPECT_EQ(kinds(model), c.sections);
        // front() is the external section, whose placeholder depends on the external list alone: a
        // share or an internal disk in the model does not remove it.
        EXPECT_EQ(model.sections.front().placeholder.has_value(), c.placeholder);
        EXPECT_EQ(model.showsEjectAllBar, c.ejectAll);
    }
}

TEST(SidebarModelTest, TextsFollowTheLanguage)
{
    // Only a share is listed, so a single input yields both the external placeholder and a second
    // section title to compare.
    const SidebarInputs english{.networkVolumes = {consoleShare(QStringLiteral("team"))}, .language = AppLanguage::english};
    SidebarInputs chinese = english;
    chinese.language = AppLanguage::zhHant;
    const SidebarModel en = sidebarModel(english);
    const SidebarModel zh = sidebarModel(chinese);
    EXPECT_EQ(en.sections[0].title, QStringLiteral("External Drives"));
    EXPECT_EQ(en.sections[0].placeholder, QStringLiteral("No External Drives Detected"));
    EXPECT_EQ(en.sections[1].title, QStringLiteral("Network Shares"));
    EXPECT_EQ(en.ejectAllTitle, QStringLiteral("Eject All External Drives"));
    EXPECT_EQ(zh.sections[0].title, QStringLiteral("外接儲存裝置"));
    EXPECT_EQ(zh.sections[0].placeholder, QStringLiteral("尚未偵測到外接硬碟"));
    EXPECT_EQ(zh.sections[1].title, QStringLiteral("網路共享"));
}

TEST(SidebarModelTest, RowDotBadgeAndSelection)
{
    // This volume qualifies for both badges, the dirty triangle and the blocker's lock, and so
    // fixes which of them wins. The next one has the same blocker but no dirty state, which leaves
    // the lock.
    DiskVolume both = consoleDrive(QStringLiteral("WIN"), VolumeMountState::dirtyLocked);
    both.hasDirtyBit = true;
    both.blockingProcess = BlockingProcessInfo{.pid = 42, .appName = QStringLiteral("Preview"), .openFilePath = QStringLiteral("/x")};
    DiskVolume held = consoleDrive(QStringLiteral("HELD"), VolumeMountState::mountedReadOnly);
    held.blockingProcess = both.blockingProcess;
    const DiskVolume plain = consoleDrive(QStringLiteral("PLAIN"), VolumeMountState::unmounted, FileSystemFormat::exfat);

    // The dot follows the mount state: red for dirtyLocked, orange for read-only, gray for
    // unmounted. Selecting a row turns its badge white but leaves the dot's color as it was.
    const struct {
        DiskVolume volume;
        bool selected;
        UiTint dot;
        std::optional<QString> badge;
        UiTint badgeTint;
    } cases[] = {
        // Dirty and blocked: only the orange triangle.
        {both, false, UiTint::red, QStringLiteral("exclamationmark.triangle.fill"), UiTint::orange},
        {both, true, UiTint::red, QStringLiteral("exclamationmark.triangle.fill"), UiTint::white},
        {held, false, UiTint::orange, QStringLiteral("lock.fill"), UiTint::red},
        {held, true, UiTint::orange, QStringLiteral("lock.fill"), UiTint::white},
        {plain, false, UiTint::gray, std::nullopt, UiTint::orange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume.name.toStdString() + (c.selected ? " selected" : ""));
        const SidebarRowModel row = sidebarRowModel(c.volume, c.selected, AppLanguage::english);
        EXPECT_EQ(row.volumeID, c.volume.id());
        EXPECT_EQ(row.dotTint, c.dot);
        EXPECT_EQ(row.badgeSymbol, c.badge);
        // The plain row has no badge, so the badge tint in its case is a filler that is never
        // compared.
        if (c.badge) {
            EXPECT_EQ(row.badgeTint, c.badgeTint);
            EXPECT_TRUE(SystemSymbol::hasPaintedGlyph(*c.badge));
        }
        EXPECT_EQ(row.isSelected, c.selected);
        EXPECT_TRUE(row.accessibleName.startsWith(c.volume.name));
    }
    EXPECT_EQ(sidebarRowModel(plain, false, AppLanguage::english).fileSystemText, QStringLiteral("exFAT"));
}

TEST(SidebarModelTest, SelectionHighlightsOnlyAListedRow)
{
    const DiskVolume a = consoleDrive(QStringLiteral("A"));
    const DiskVolume b = consoleDrive(QStringLiteral("B"));
    // Returns the ids of all highlighted rows rather than a yes or no, so comparing with a
    // one-element list proves both that the right row is highlighted and that the other is not.
    const auto selected = [&](std::optional<QString> id) {
        QStringList ids;
        const SidebarModel model = sidebarModel({.externalVolumes = {a, b}, .selectedVolumeID = id});
        for (const auto& row : model.sections[0].rows)
            if (row.isSelected)
                ids.append(row.volumeID);
        return ids;
    };
    EXPECT_EQ(selected(b.id()), QStringList{b.id()});
    // Before the first scan the selection may be empty or name a volume that is gone.
    EXPECT_TRUE(selected(std::nullopt).isEmpty());
    // An id that matches no row highlights nothing; the model does not fall back to the first
    // drive.
    EXPECT_TRUE(selected(QStringLiteral("phys-gone")).isEmpty());
}
