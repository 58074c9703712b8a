/*
 * Checks the application and drive menus as plain data, with no widget or window involved.
 * driveMenu() and applicationMenu() turn a small input struct into a title and a list of items,
 * and the tests read these by position. Fields left out of the input keep their defaults, which
 * give English texts and no selected volume.
 */
#include "app/AppMenuModel.h"
#include "unit/menubar/PopupTestVolumes.h"

#include <gtest/gtest.h>

namespace {

// The root file system, mounted but not external: the one case that tells the rule for opening
// from the rule for ejecting.
DiskVolume internalDisk()
{
    return DiskVolume({.id = "phys-nvme0n1p2-root", .name = "root", .fileSystem = FileSystemFormat::other,
                       .mountPoint = QStringLiteral("/"), .isExternal = false,
                       .mountState = VolumeMountState::mountedReadWrite});
}

} // namespace

TEST(AppMenuModel, DriveMenuItemsAndWhenTheyAreOn)
{
    struct Case {
        const char* what;
        std::optional<DiskVolume> selected;
        bool openEnabled;
        bool ejectEnabled;
    };
    // Opening needs a mounted volume, and ejecting needs one that is also external. The unmounted
    // drive therefore has both off, and the internal disk only eject.
    const QList<Case> cases = {
        {"nothing selected", std::nullopt, false, false},
        {"mounted external drive", popupVolume({}), true, true},
        {"unmounted external drive", popupVolume({.state = VolumeMountState::unmounted}), false, false},
        {"internal disk: open yes, eject no", internalDisk(), true, false},
        {"network share counts as external", popupVolume({.share = true}), true, true},
    };
    for (const Case& c : cases) {
        const AppMenu menu = driveMenu({.selectedVolume = c.selected, .ejectAllHotKeyText = "Ctrl+Alt+Super+E"});
        EXPECT_EQ(menu.title, QStringLiteral("Drive"));
        // Stops before the indexes below could run past the end; the label tells which case
        // failed.
        ASSERT_EQ(menu.items.size(), 5) << c.what;
        EXPECT_EQ(menu.items[0].enabled, c.openEnabled) << c.what;
        EXPECT_EQ(menu.items[1].enabled, c.ejectEnabled) << c.what;
        // Refresh and Eject All do not depend on the selection, so they stay on even when nothing
        // is selected.
        EXPECT_TRUE(menu.items[3].enabled) << c.what;
        EXPECT_TRUE(menu.items[4].enabled) << c.what;
    }
}

TEST(AppMenuModel, DriveMenuTextsAndKeys)
{
    // Nothing is selected, so this also shows that texts and shortcuts do not depend on a volume.
    const AppMenu english = driveMenu({.ejectAllHotKeyText = "Ctrl+Alt+Super+E"});
    EXPECT_EQ(english.items[0].text, QStringLiteral("Open in Finder"));
    EXPECT_EQ(english.items[0].shortcut, QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(english.items[1].text, QStringLiteral("Clean & Eject"));
    EXPECT_EQ(english.items[1].shortcut, QKeySequence(Qt::CTRL | Qt::Key_E));
    EXPECT_TRUE(english.items[2].isSeparator());
    EXPECT_EQ(english.items[3].text, QStringLiteral("Refresh Drives"));
    EXPECT_EQ(english.items[3].shortcut, QKeySequence(Qt::CTRL | Qt::Key_R));
    // The hot key is part of the text, after four spaces, and the item has no shortcut of its own.
    // The menu therefore shows the keys without binding them.
    EXPECT_EQ(english.items[4].text, QStringLiteral("Eject All    Ctrl+Alt+Super+E"));
    EXPECT_TRUE(english.items[4].shortcut.isEmpty());

    const AppMenu chinese = driveMenu({.language = AppLanguage::zhHant, .ejectAllHotKeyText = "Ctrl+Alt+Super+E"});
    EXPECT_EQ(chinese.title, QStringLiteral("硬碟"));
    EXPECT_EQ(chinese.items[0].text, QStringLiteral("在 Finder 中開啟"));
    EXPECT_EQ(chinese.items[4].text, QStringLiteral("全部退出    Ctrl+Alt+Super+E"));
}

TEST(AppMenuModel, ApplicationMenu)
{
    const AppMenu menu = applicationMenu({});
    ASSERT_EQ(menu.items.size(), 3);
    // Commands are compared as well as texts, because a text alone would not show that an item
    // does the right thing.
    EXPECT_EQ(menu.items[0].command, AppMenuCommand::about);
    EXPECT_EQ(menu.items[0].text, QStringLiteral("About Brindleaf"));
    EXPECT_TRUE(menu.items[1].isSeparator());
    EXPECT_EQ(menu.items[2].command, AppMenuCommand::quit);
    EXPECT_EQ(menu.items[2].text, QStringLiteral("Quit Brindleaf"));
    EXPECT_EQ(applicationMenu({.language = AppLanguage::zhHant}).items[2].text, QStringLiteral("結束 Brindleaf"));
}
