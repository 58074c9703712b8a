/*
 * Checks the path from a list of drives to the tray icon and a click in its menu. One function
 * reduces the drives to a single state, which the painter turns into a picture; another turns them
 * into menu entries with a text, an enabled flag and an action. The controller takes both results
 * through update(), puts them on screen once show() has made the icon, and signals the action of a
 * triggered entry. The tests share no state, but the steps of the controller test build on each
 * other and must keep their order.
 */
#include "menubar/tray/TrayIconController.h"
#include "menubar/tray/TrayIconPainter.h"
#include "menubar/tray/TrayIconState.h"
#include "menubar/tray/TrayMenuModel.h"
#include "unit/menubar/PopupTestVolumes.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

TEST(TrayIconState, FromTheMountedDrives)
{
    const DiskVolume healthy = popupVolume({.name = "Stick"});
    const DiskVolume ntfsReadOnly = popupVolume({.name = "Win", .fileSystem = FileSystemFormat::ntfs,
                                                 .state = VolumeMountState::mountedReadOnly});
    // Differs from the NTFS drive above in its file system, left to the default of popupVolume;
    // being read-only counts as a problem for NTFS alone in this table.
    const DiskVolume exfatReadOnly = popupVolume({.name = "Cam", .state = VolumeMountState::mountedReadOnly});
    const DiskVolume dirty = popupVolume({.name = "D", .fileSystem = FileSystemFormat::ntfs, .dirty = true});
    const DiskVolume locked = popupVolume({.name = "L", .fileSystem = FileSystemFormat::ntfs,
                                           .state = VolumeMountState::dirtyLocked});
    // Carries the dirty flag while unmounted, so a state taken from the flag without looking at
    // the mount state would fail two of the cases below.
    const DiskVolume unmountedNtfs = popupVolume({.name = "U", .fileSystem = FileSystemFormat::ntfs,
                                                  .state = VolumeMountState::unmounted, .dirty = true});
    struct Case {
        const char* what;
        QList<DiskVolume> volumes;
        TrayIconState state;
    };
    // One drive in trouble outweighs healthy ones: healthy plus ntfsReadOnly gives attention,
    // while healthy plus unmountedNtfs stays good.
    const QList<Case> cases = {
        {"nothing", {}, TrayIconState::nothingMounted},
        {"only an unmounted flagged drive", {unmountedNtfs}, TrayIconState::nothingMounted},
        {"healthy", {healthy}, TrayIconState::good},
        {"exFAT read-only stays good", {healthy, exfatReadOnly}, TrayIconState::good},
        {"NTFS read-only next to a healthy drive", {healthy, ntfsReadOnly}, TrayIconState::attention},
        {"dirty flag", {dirty}, TrayIconState::attention},
        {"locked", {locked}, TrayIconState::attention},
        {"the unmounted flagged drive does not count", {healthy, unmountedNtfs}, TrayIconState::good},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trayIconState(c.volumes), c.state) << c.what;
}

TEST(TrayIconPainter, EveryStateDrawsItsOwnTwoColourPicture)
{
    // The pixel positions sampled below belong to a 32-pixel picture; another size would need
    // other positions.
    const QImage nothing = TrayIconPainter::image(TrayIconState::nothingMounted, 32);
    const QImage attention = TrayIconPainter::image(TrayIconState::attention, 32);
    const QImage good = TrayIconPainter::image(TrayIconState::good, 32);
    EXPECT_NE(nothing, attention);
    EXPECT_NE(attention, good);
    // The badge carries the state colour; the drive itself is drawn in every state.
    EXPECT_GT(qRed(attention.pixel(27, 26)), 200);
    // High red with low blue stands for a warm badge, and the next pair for a green one. Bounds
    // instead of exact values leave room for small changes of shade.
    EXPECT_LT(qBlue(attention.pixel(27, 26)), 80);
    EXPECT_GT(qGreen(good.pixel(27, 26)), 150);
    EXPECT_LT(qRed(good.pixel(27, 26)), 120);
    EXPECT_GT(qAlpha(nothing.pixel(16, 14)), 200);
}

TEST(TrayMenuModel, OffersWhatThePopupOffers)
{
    // The leftover files alone do not change the label: with cleaning off this drive still reads
    // "Eject — Stick".
    const DiskVolume stick = popupVolume({.name = "Stick", .ghosts = 3});
    const DiskVolume off = popupVolume({.name = "Off", .state = VolumeMountState::unmounted});
    const DiskVolume share = popupVolume({.name = "Share", .share = true});
    const QList<TrayMenuItem> items = trayMenuItems(
        {.ejectableVolumes = {stick, off, share}, .autoCleanGhostOnEject = false, .ejectAllHotKeyText = "Ctrl+Alt+Super+E"});
    QStringList texts;
    for (const TrayMenuItem& item : items)
        texts << item.text;
    // The unmounted drive "Off" is passed in but gets no entry. The empty texts at indexes 2, 4
    // and 7 divide the groups.
    EXPECT_EQ(texts, (QStringList{"Eject — Stick", "Eject — Share", "", "Eject All    Ctrl+Alt+Super+E", "",
                                  "Open Brindleaf Console", "Settings…", "", "Quit Brindleaf"}));
    // The second value of Eject follows autoCleanGhostOnEject, so the action matches what the
    // label promises.
    EXPECT_EQ(items[0].action, popup::Action(popup::Eject{stick, false}));
    EXPECT_EQ(items[1].action, popup::Action(popup::Eject{share, false}));

    const QList<TrayMenuItem> cleaning = trayMenuItems({.ejectableVolumes = {stick}, .autoCleanGhostOnEject = true});
    EXPECT_EQ(cleaning[0].text, QStringLiteral("Clean & Eject — Stick"));
    EXPECT_EQ(cleaning[0].action, popup::Action(popup::Eject{stick, true}));

    // Without drives, Eject All moves up to index 0 and is disabled. The spaces that set off the
    // hot key stay even when none is given, so the expected text must keep them.
    const QList<TrayMenuItem> empty = trayMenuItems({.language = AppLanguage::zhHant});
    EXPECT_EQ(empty[0].text, QStringLiteral("全部退出    "));
    EXPECT_FALSE(empty[0].enabled);
}

TEST(TrayIconController, SetsThePictureOnlyWhenTheStateChangesAndKeepsMenuEntries)
{
    TrayIconController tray;
    // The state known before the icon is made is its first picture.
    tray.update(TrayIconState::good, trayMenuItems({}));
    // An update before show() is only remembered: no icon exists yet and no assignment is counted.
    EXPECT_EQ(tray.trayIcon(), nullptr);
    EXPECT_EQ(tray.iconAssignments(), 0);
    tray.show();
    ASSERT_NE(tray.trayIcon(), nullptr);
    EXPECT_FALSE(tray.trayIcon()->icon().isNull());
    // The entries known before the icon is made are in its menu.
    ASSERT_FALSE(tray.menu()->actions().isEmpty());
    EXPECT_EQ(tray.menu()->actions().first()->text(), trayMenuItems({}).first().text);
    const QList<TrayMenuItem> items = trayMenuItems({.ejectableVolumes = {popupVolume({})}});
    tray.update(TrayIconState::good, items);
    // Taken after the drive's entry has joined the menu, because that update changes the list's
    // shape; the two that follow keep it.
    QAction* first = tray.menu()->actions().first();
    tray.update(TrayIconState::good, items);
    tray.update(TrayIconState::good, trayMenuItems({.ejectableVolumes = {popupVolume({.name = "Renamed"})}}));
    // The single assignment comes from show(); the three later updates with the same state add
    // none.
    EXPECT_EQ(tray.iconAssignments(), 1);
    // Same shape: the entry is changed in place, not replaced.
    EXPECT_EQ(tray.menu()->actions().first(), first);
    EXPECT_EQ(first->text(), QStringLiteral("Eject — Renamed"));
    EXPECT_EQ(tray.trayIcon()->toolTip(), QStringLiteral("Brindleaf"));
    EXPECT_EQ(tray.trayIcon()->contextMenu(), tray.menu());

    tray.update(TrayIconState::attention, items);
    EXPECT_EQ(tray.iconAssignments(), 2);

    // Starts empty, so a signal that never arrives fails the comparison too. trigger() runs the
    // handler before it returns, so no event loop is needed.
    std::optional<popup::Action> triggered;
    QObject::connect(&tray, &TrayIconController::actionTriggered, [&](const popup::Action& a) { triggered = a; });
    tray.menu()->actions().last()->trigger();
    EXPECT_EQ(triggered, popup::Action(popup::Quit{}));
}
