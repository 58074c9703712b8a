/*
 * Checks how drives, shares, settings and language become the view model that the popup shows. The
 * tests build volumes from short specs, pass them through inputsWith, change single settings and
 * compare the returned value. The card has no fixed place in the list, which is why onlyCard
 * searches for it, and keys reduces the list to strings so that order and kind are compared at
 * once. Buttons are checked by the action value they carry; nothing is carried out.
 */
#include "menubar/popup/MenuBarPopupViewModel.h"
#include "unit/menubar/PopupTestVolumes.h"

#include <gtest/gtest.h>

using namespace popup;

namespace {

// Settings not named here keep the defaults of Inputs, and the English texts expected below depend
// on its default language. The hot key text is fixed so that the Eject All entry can be compared
// in full.
Inputs inputsWith(QList<DiskVolume> external, QList<DiskVolume> network = {})
{
    return Inputs{.externalVolumes = std::move(external),
                  .networkVolumes = std::move(network),
                  .ejectAllHotKeyText = QStringLiteral("Ctrl+Alt+Super+E")};
}

// Returns a copy, so the view model may be a temporary. With no card it records a failure and
// hands back a default Card, because a fatal ASSERT needs a function that returns void.
Card onlyCard(const ViewModel& vm)
{
    for (const ListItem& item : vm.list)
        if (const auto* card = std::get_if<Card>(&item))
            return *card;
    ADD_FAILURE() << "no card";
    return {};
}

// Gives one string per list item: card: or row: followed by the volume id, or plain caption.
QStringList keys(const ViewModel& vm)
{
    QStringList result;
    for (const ListItem& item : vm.list)
        result << listItemKey(item);
    return result;
}

} // namespace

TEST(MenuBarPopupViewModel, EmptyStateFollowsAutoMountAndDisablesEjectAll)
{
    for (bool autoMount : {true, false}) {
        Inputs inputs = inputsWith({});
        inputs.autoMountNTFSReadWrite = autoMount;
        const ViewModel vm = buildViewModel(inputs);
        ASSERT_TRUE(vm.emptyState);
        EXPECT_TRUE(vm.list.isEmpty());
        EXPECT_EQ(vm.emptyState->title, QStringLiteral("No External Drives Detected"));
        EXPECT_EQ(vm.emptyState->hint, autoMount ? QStringLiteral("Plug in an NTFS drive and read/write turns on automatically")
                                                 : QStringLiteral("Connected external drives will appear here"));
        EXPECT_EQ(vm.emptyState->symbol, QStringLiteral("externaldrive"));
        ASSERT_EQ(vm.gearMenu.size(), 6);
        // The hot key is part of the entry's text, four spaces after the label.
        EXPECT_EQ(vm.gearMenu[3].text, QStringLiteral("Eject All    Ctrl+Alt+Super+E"));
        EXPECT_FALSE(vm.gearMenu[3].enabled);
        EXPECT_EQ(vm.sleepGuard.label, QStringLiteral("Unmount on Sleep")); // still shown
    }
}

TEST(MenuBarPopupViewModel, GearMenuOrderAndActions)
{
    const ViewModel vm = buildViewModel(inputsWith({popupVolume({})}));
    // The entries are compared by index from here on, so their number is fixed first: two openers,
    // a separator, Eject All, a separator, Quit.
    ASSERT_EQ(vm.gearMenu.size(), 6);
    EXPECT_EQ(vm.gearMenu[0], (MenuItem{.text = QStringLiteral("Settings…"), .action = OpenSettings{}}));
    EXPECT_EQ(vm.gearMenu[1], (MenuItem{.text = QStringLiteral("Open Brindleaf Console"), .action = OpenConsole{}}));
    EXPECT_TRUE(vm.gearMenu[2].isSeparator());
    EXPECT_TRUE(vm.gearMenu[3].enabled);
    EXPECT_TRUE(std::holds_alternative<EjectAll>(*vm.gearMenu[3].action));
    EXPECT_TRUE(vm.gearMenu[4].isSeparator());
    EXPECT_EQ(vm.gearMenu[5], (MenuItem{.text = QStringLiteral("Quit Brindleaf"), .action = Quit{}}));
}

TEST(MenuBarPopupViewModel, EjectAllNeedsAMountedVolume)
{
    // A listed but unmounted volume leaves nothing to eject, so the entry is off just as it is in
    // the empty state.
    const ViewModel vm = buildViewModel(inputsWith({popupVolume({.state = VolumeMountState::unmounted})}));
    EXPECT_FALSE(vm.gearMenu[3].enabled);
}

TEST(MenuBarPopupViewModel, ListOrderCaptionAndActiveVolume)
{
    const DiskVolume a = popupVolume({.name = "A"});
    const DiskVolume b = popupVolume({.name = "B"});
    const DiskVolume s = popupVolume({.name = "S", .share = true});
    struct Case {
        const char* what;
        QList<DiskVolume> external;
        QList<DiskVolume> network;
        std::optional<QString> selected;
        QStringList keys;
        // Expected gap above the shares caption: 4 after external drives, 0 when the caption opens
        // the list. The case without shares has -1, which is never compared because its list has
        // no caption.
        double captionTop;
    };
    // The chosen volume opens as a card in its own place instead of moving to the top: with b
    // selected the order is still a, b, caption, s. An id that matches no volume is treated like
    // no selection, so the first external drive is taken, or the first share when there is no
    // drive.
    const QList<Case> cases = {
        {"first external is the card", {a, b}, {s}, std::nullopt,
         {"card:" + a.id(), "row:" + b.id(), "caption", "row:" + s.id()}, 4},
        {"stored selection wins", {a, b}, {s}, b.id(),
         {"row:" + a.id(), "card:" + b.id(), "caption", "row:" + s.id()}, 4},
        {"a share can be selected", {a}, {s}, s.id(), {"row:" + a.id(), "caption", "card:" + s.id()}, 4},
        {"stale id falls back to the first external", {a, b}, {}, QStringLiteral("phys-gone"),
         {"card:" + a.id(), "row:" + b.id()}, -1},
        {"only shares: no top margin, first share is the card", {}, {s}, std::nullopt, {"caption", "card:" + s.id()}, 0},
    };
    for (const Case& c : cases) {
        Inputs inputs = inputsWith(c.external, c.network);
        inputs.popupSelectedVolumeID = c.selected;
        const ViewModel vm = buildViewModel(inputs);
        EXPECT_EQ(keys(vm), c.keys) << c.what;
        EXPECT_FALSE(vm.emptyState) << c.what;
        for (const ListItem& item : vm.list)
            if (const auto* caption = std::get_if<Caption>(&item)) {
                EXPECT_EQ(caption->topMargin, c.captionTop) << c.what;
                EXPECT_EQ(caption->text, QStringLiteral("Network Shares"));
                EXPECT_EQ(caption->symbol, QStringLiteral("network"));
            }
    }
}

TEST(MenuBarPopupViewModel, CompactRowSelectsItsVolume)
{
    const DiskVolume a = popupVolume({.name = "A"});
    const DiskVolume b = popupVolume({.name = "B", .fileSystem = FileSystemFormat::ntfs,
                                      .state = VolumeMountState::mountedReadOnly});
    const ViewModel vm = buildViewModel(inputsWith({a, b}));
    // Being first, a is the card, so b sits at index 1 as a row. std::get throws if the item is of
    // another kind, which fails the test.
    const auto& row = std::get<CompactRow>(vm.list[1]);
    EXPECT_EQ(row.action, Action(SelectVolume{b.id()}));
    EXPECT_EQ(row.status, (StatusLine{UiTint::orange, QStringLiteral("NTFS · Read-Only")}));
    EXPECT_EQ(row.remainingText, QStringLiteral("16 GB free"));
    EXPECT_EQ(row.accessibleName, QStringLiteral("B, NTFS · Read-Only, 16 GB free"));
    EXPECT_FALSE(closesPopup(row.action));
}

// The tiles of a card in every state that changes them; the clean flag follows the
// automatic-clean setting and the label says whether cleaning really happens.
TEST(MenuBarPopupViewModel, TilesAndCleanFlag)
{
    struct Case {
        const char* what;
        PopupVolumeSpec shape;
        bool autoClean;
        QString title;
        QString symbol;
        std::optional<QString> caption;
        bool flag;
    };
    // The title reads Clean & Eject only if cleaning is on and the volume is writable, and a drive
    // must also have leftovers; a share gets that title even with a count of 0. A drive's caption
    // depends on leftovers and write access but not on the setting, so with 12 files and cleaning
    // off it still shows. The read-only drive with 5 leftovers shows neither the cleaning title
    // nor a count.
    const QList<Case> cases = {
        {"writable drive with leftovers", {.ghosts = 12}, true, "Clean & Eject", "trash", "12 leftover files", true},
        {"writable drive with leftovers, cleaning off", {.ghosts = 12}, false, "Eject", "eject", "12 leftover files", false},
        {"writable drive without leftovers", {}, true, "Eject", "eject", std::nullopt, true},
        {"read-only drive with leftovers", {.fileSystem = FileSystemFormat::ntfs, .state = VolumeMountState::mountedReadOnly, .ghosts = 5},
         true, "Eject", "eject", std::nullopt, true},
        {"writable share, cleaning on", {.share = true}, true, "Clean & Eject", "trash", std::nullopt, true},
        {"writable share, cleaning off", {.share = true}, false, "Eject", "eject", std::nullopt, false},
    };
    for (const Case& c : cases) {
        const DiskVolume volume = popupVolume(c.shape);
        Inputs inputs = c.shape.share ? inputsWith({}, {volume}) : inputsWith({volume});
        inputs.autoCleanGhostOnEject = c.autoClean;
        const Card card = onlyCard(buildViewModel(inputs));
        ASSERT_EQ(card.tiles.size(), 2) << c.what;
        EXPECT_EQ(card.tiles[0].title, QStringLiteral("Open in Finder")) << c.what;
        EXPECT_EQ(card.tiles[0].symbol, QStringLiteral("folder")) << c.what;
        EXPECT_EQ(card.tiles[0].action, Action(OpenInFinder{volume})) << c.what;
        EXPECT_EQ(card.tiles[1].title, c.title) << c.what;
        EXPECT_EQ(card.tiles[1].symbol, c.symbol) << c.what;
        EXPECT_EQ(card.tiles[1].caption, c.caption) << c.what;
        EXPECT_EQ(card.tiles[1].action, Action(Eject{volume, c.flag})) << c.what;
        EXPECT_TRUE(closesPopup(card.tiles[1].action)) << c.what;
    }
}

TEST(MenuBarPopupViewModel, UnmountedVolumeHasOnlyTheMountTile)
{
    // Without a mount there is nothing to open or eject, so Mount replaces both tiles; its action
    // is Remount, and the grey status still names the file system.
    const DiskVolume volume = popupVolume({.state = VolumeMountState::unmounted});
    const Card card = onlyCard(buildViewModel(inputsWith({volume})));
    ASSERT_EQ(card.tiles.size(), 1);
    EXPECT_EQ(card.tiles[0].title, QStringLiteral("Mount"));
    EXPECT_EQ(card.tiles[0].symbol, QStringLiteral("arrow.clockwise"));
    EXPECT_EQ(card.tiles[0].action, Action(Remount{volume}));
    EXPECT_EQ(card.status, (StatusLine{UiTint::gray, QStringLiteral("exFAT · Unmounted")}));
}

TEST(MenuBarPopupViewModel, AlertButtonChoice)
{
    struct Case {
        const char* what;
        PopupVolumeSpec shape;
        std::optional<AlertKind> kind;
        QString text;
    };
    // A card shows at most one alert. The first volume is both dirty and held by vlc, and repair
    // wins, so the process is not mentioned; the second has only the process, whose name opens the
    // text.
    const QList<Case> cases = {
        {"dirty and blocked: repair only", {.fileSystem = FileSystemFormat::ntfs, .state = VolumeMountState::dirtyLocked, .dirty = true, .blocker = "vlc"},
         AlertKind::repair, "One-Click Repair & Mount R/W"},
        {"blocked", {.blocker = "vlc"}, AlertKind::blockingProcess, "vlc — Close App & Safe Eject"},
        {"healthy", {}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const DiskVolume volume = popupVolume(c.shape);
        const Card card = onlyCard(buildViewModel(inputsWith({volume})));
        // Both must be present or both absent, which makes the access through card.alert below
        // valid.
        ASSERT_EQ(card.alert.has_value(), c.kind.has_value()) << c.what;
        if (!c.kind)
            continue;
        EXPECT_EQ(card.alert->kind, *c.kind) << c.what;
        EXPECT_EQ(card.alert->text, c.text) << c.what;
        EXPECT_EQ(card.alert->action, *c.kind == AlertKind::repair ? Action(Repair{volume}) : Action(ForceRelease{volume}))
            << c.what;
        EXPECT_EQ(card.alert->tint, *c.kind == AlertKind::repair ? UiTint::orange : UiTint::red) << c.what;
    }
}

TEST(MenuBarPopupViewModel, BusyVolumeDisablesTilesAndAlertAndSpinsOnlyTheEject)
{
    const DiskVolume volume = popupVolume({.blocker = "vlc"});
    // The id is built from the name, so Other gets a different id from the default Stick, while
    // both have the same device name.
    const DiskVolume other = popupVolume({.name = "Other"});
    Inputs inputs = inputsWith({volume, other});
    inputs.isBusyVolumeID = volume.id();
    Card card = onlyCard(buildViewModel(inputs));
    EXPECT_FALSE(card.tilesEnabled);
    EXPECT_FALSE(card.alert->enabled);
    EXPECT_FALSE(card.tiles[0].isLoading); // the Finder tile keeps its symbol
    EXPECT_TRUE(card.tiles[1].isLoading);

    inputs.isBusyVolumeID = other.id(); // another volume's work leaves this card alone
    card = onlyCard(buildViewModel(inputs));
    EXPECT_TRUE(card.tilesEnabled);
    EXPECT_TRUE(card.alert->enabled);
    EXPECT_FALSE(card.tiles[1].isLoading);
}

TEST(MenuBarPopupViewModel, CapacityAndSpeedTexts)
{
    const DiskVolume plain = popupVolume({});
    Card card = onlyCard(buildViewModel(inputsWith({plain})));
    // The test volume has 64 GB with 16 GB free, hence 48 GB used and 48 / 64 = 0.75.
    EXPECT_EQ(card.sizeText, QStringLiteral("48 GB / 64 GB"));
    EXPECT_EQ(card.remainingText, QStringLiteral("16 GB free"));
    EXPECT_FALSE(card.speedText);
    EXPECT_DOUBLE_EQ(card.usedPercentage, 0.75);

    const DiskVolume measured = popupVolume({.speed = SpeedTestResult{.readMBps = 412.4, .writeMBps = 380.6}});
    card = onlyCard(buildViewModel(inputsWith({measured})));
    // 412.4 rounds to 412 and 380.6 to 381.
    EXPECT_EQ(card.speedText, QStringLiteral("R 412 / W 381 MB/s"));

    // The bar warns on the dirty flag alone, whatever the mount state says.
    const DiskVolume dirty = popupVolume({.fileSystem = FileSystemFormat::ntfs, .dirty = true});
    EXPECT_TRUE(onlyCard(buildViewModel(inputsWith({dirty}))).isDirtyOrLocked);
    const DiskVolume locked = popupVolume({.fileSystem = FileSystemFormat::ntfs, .state = VolumeMountState::dirtyLocked});
    EXPECT_FALSE(onlyCard(buildViewModel(inputsWith({locked}))).isDirtyOrLocked);
}

TEST(MenuBarPopupViewModel, ChineseTexts)
{
    Inputs inputs = inputsWith({popupVolume({.name = "A"})}, {popupVolume({.name = "S", .share = true})});
    inputs.language = AppLanguage::zhHant;
    const ViewModel vm = buildViewModel(inputs);
    // The list is card, caption, row, which puts the caption at index 1.
    EXPECT_EQ(std::get<Caption>(vm.list[1]).text, QStringLiteral("網路共享"));
    EXPECT_EQ(vm.sleepGuard.label, QStringLiteral("睡眠時自動卸載"));
    EXPECT_EQ(vm.gearMenu[5].text, QStringLiteral("結束 Brindleaf"));
    EXPECT_EQ(onlyCard(vm).status.text, QStringLiteral("exFAT · 可讀寫"));
    EXPECT_EQ(vm.title, QStringLiteral("Brindleaf"));
}

TEST(MenuBarPopupViewModel, SleepGuardSwitchWritesTheOppositeValue)
{
    for (bool on : {true, false}) {
        Inputs inputs = inputsWith({});
        inputs.sleepGuardEnabled = on;
        const ViewModel vm = buildViewModel(inputs);
        EXPECT_EQ(vm.sleepGuard.isOn, on);
        // The switch carries the value to write, not a request to flip: with the guard on it holds
        // SetSleepGuard{false}.
        EXPECT_EQ(vm.sleepGuard.toggle, Action(SetSleepGuard{!on}));
        EXPECT_FALSE(closesPopup(vm.sleepGuard.toggle));
    }
}
