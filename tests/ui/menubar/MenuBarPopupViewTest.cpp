/*
 * Tests the menu bar popup from the outside: made-up volumes go into Inputs, buildViewModel()
 * turns these into a view model, and the view builds its widgets from that. What the user does
 * comes back as actionRequested signals. One test saves pictures of each scene and checks the
 * names in the accessibility tree, one drives the popup by keyboard, and one checks that an update
 * keeps its widgets and that a long list scrolls. Volumes are looked up again in the view by a
 * "card:" or "row:" prefix followed by their id.
 */
#include "menubar/popup/MenuBarPopupView.h"
#include "menubar/popup/PopupCardWidget.h"
#include "menubar/popup/PopupCompactRowButton.h"
#include "menubar/popup/PopupSections.h"
#include "menubar/popup/PopupTileButton.h"
#include "support/AccessibilityWalk.h"
#include "support/AppWindowIcon.h"
#include "support/PlatformFixture.h"
#include "support/ShotPalette.h"
#include "unit/menubar/PopupTestVolumes.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace popup;

namespace {

QDir shotsFolder()
{
    QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/../ui-shots"));
    folder.mkpath(QStringLiteral("."));
    return folder;
}

struct Scene {
    // Becomes part of the picture's file name, so two scenes with the same name would overwrite
    // each other.
    const char* name;
    Inputs inputs;
};

QList<Scene> scenes(AppLanguage language)
{
    // Only the volumes and the busy id differ between scenes; the language and the hot key text
    // are the same for all of them. The busy id must be the id of a volume in the lists, as
    // stick.id() is below.
    const auto with = [language](QList<DiskVolume> external, QList<DiskVolume> network = {},
                                 std::optional<QString> busy = std::nullopt) {
        return Inputs{.externalVolumes = std::move(external),
                      .networkVolumes = std::move(network),
                      .isBusyVolumeID = std::move(busy),
                      .language = language,
                      .ejectAllHotKeyText = QStringLiteral("Ctrl+Alt+Super+E")};
    };
    const DiskVolume stick = popupVolume({.name = "Travel Stick", .ghosts = 14,
                                          .speed = SpeedTestResult{.readMBps = 412, .writeMBps = 380}});
    const DiskVolume windows = popupVolume({.name = "Windows Backup", .fileSystem = FileSystemFormat::ntfs,
                                            .state = VolumeMountState::dirtyLocked, .dirty = true});
    const DiskVolume camera = popupVolume({.name = "CAMERA", .fileSystem = FileSystemFormat::fat32,
                                           .state = VolumeMountState::mountedReadOnly});
    const DiskVolume share = popupVolume({.name = "team", .share = true});
    const DiskVolume media = popupVolume({.name = "media", .share = true});
    const DiskVolume held = popupVolume({.name = "Held Drive", .blocker = "Videos"});
    // Six scenes in two languages and two shades make 24 pictures. The "busy" scene passes an
    // empty network list only to reach the argument after it.
    return {
        {"empty", with({})},
        {"one-volume", with({stick})},
        {"several-with-shares", with({stick, camera, windows}, {share, media})},
        {"busy", with({stick, camera}, {}, stick.id())},
        {"attention-repair", with({windows, stick})},
        {"attention-blocked", with({held})},
    };
}

class MenuBarPopupViewTest : public PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        // The palette belongs to the whole application, and the picture test replaces it.
        // TearDown() puts it back even after a failed assertion, so a dark palette does not leak
        // into later tests.
        m_savedPalette = QApplication::palette();
    }

    void TearDown() override
    {
        QApplication::setPalette(m_savedPalette);
        PlatformFixture::TearDown();
    }

    AppWindowIcon m_icon; // as the program sets it
    QPalette m_savedPalette;
};

// Every control a person can use carries a name and a role screen readers announce.
void expectNamedInteractiveObjects(QAccessibleInterface* root, const std::string& scene)
{
    QStringList unnamed;
    int interactive = 0;
    collectUnnamed(root, unnamed, interactive);
    EXPECT_TRUE(unnamed.isEmpty()) << scene << ": unnamed controls " << unnamed.join(',').toStdString();
}

} // namespace

TEST_F(MenuBarPopupViewTest, ShotsInBothLanguagesAndShadesAndAnAccessibleTree)
{
    for (const bool dark : {false, true}) {
        // Set before the views are built, so each one takes its colours from this palette from the
        // start.
        useShotPalette(dark);
        for (AppLanguage language : {AppLanguage::english, AppLanguage::zhHant}) {
            for (const Scene& scene : scenes(language)) {
                // A new view for each scene, so no widget or scroll position carries over from the
                // one before.
                MenuBarPopupView view;
                view.setViewModel(buildViewModel(scene.inputs));
                view.fitHeight(760);
                view.show();
                // Lets the event loop run for a moment, so the popup is laid out and painted
                // before it is grabbed.
                QTest::qWait(20);
                const QString file = QStringLiteral("popup-%1-%2-%3.png")
                                         .arg(QString::fromLatin1(scene.name),
                                              language == AppLanguage::english ? QStringLiteral("en") : QStringLiteral("zh"),
                                              dark ? QStringLiteral("dark") : QStringLiteral("light"));
                // Fatal, so a folder that cannot be written ends the test at the first picture and
                // does not fail once for each. A typical name is popup-busy-en-dark.png.
                ASSERT_TRUE(view.grab().save(shotsFolder().filePath(file))) << file.toStdString();
                expectNamedInteractiveObjects(QAccessible::queryAccessibleInterface(&view), scene.name);
            }
        }
    }
}

TEST_F(MenuBarPopupViewTest, TabReachesEveryControlAndKeysActivate)
{
    // The volume with a blocker is looked up below as a card and the plain one as a row, so this
    // pair covers both kinds of list item.
    const DiskVolume held = popupVolume({.name = "Held", .blocker = "Videos"});
    const DiskVolume other = popupVolume({.name = "Other"});
    MenuBarPopupView view;
    view.setViewModel(buildViewModel({.externalVolumes = {held, other}, .ejectAllHotKeyText = "Ctrl+Alt+Super+E"}));
    view.fitHeight(760);
    view.show();
    // Focus is tracked only in an active window; starting on the gear then gives the Tab order a
    // known first stop.
    QApplication::setActiveWindow(&view);
    view.header()->gearButton()->setFocus();
    std::vector<popup::Action> seen;
    QObject::connect(&view, &MenuBarPopupView::actionRequested, [&](const popup::Action& a) { seen.push_back(a); });

    // Gear, the card's alert and two tiles, the other volume's row, the switch; then round.
    QStringList reached;
    // Six stops and one more press: the seventh entry must be the gear again, which proves that
    // the order closes into a ring with nothing extra in it.
    for (int i = 0; i < 7; ++i) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        // A control without a name is listed by its class, so the failure message still tells
        // which one it was.
        reached << (focus->accessibleName().isEmpty() ? QString::fromLatin1(focus->metaObject()->className())
                                                       : focus->accessibleName());
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    EXPECT_EQ(reached, (QStringList{"Settings…", "Videos — Close App & Safe Eject", "Open in Finder", "Eject",
                                    "Other, exFAT · Read & Write, 16 GB free", "Unmount on Sleep", "Settings…"}))
        << reached.join(" | ").toStdString();

    // Enter on a tile, Space on the row and on the switch.
    auto* card = qobject_cast<PopupCardWidget*>(view.listItemWidget("card:" + held.id()));
    ASSERT_TRUE(card);
    // Keys are sent straight to the widget, so it does not matter where the Tab loop left the
    // focus. Index 1 is "Eject", after "Open in Finder" in the order checked above.
    QTest::keyClick(card->tiles()[1], Qt::Key_Return);
    auto* row = qobject_cast<PopupCompactRowButton*>(view.listItemWidget("row:" + other.id()));
    ASSERT_TRUE(row);
    QTest::keyClick(row, Qt::Key_Space);
    // Fatal because the next lines index the list; it also catches a key press that sends its
    // action twice or not at all.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], popup::Action(popup::Eject{held, true}));
    EXPECT_EQ(seen[1], popup::Action(popup::SelectVolume{other.id()}));

    // Sent to the popup itself and not to a focused control; Escape must hide the whole window.
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.isVisible());
}

TEST_F(MenuBarPopupViewTest, UpdatesInPlaceAndScrollsPastTheScreen)
{
    QList<DiskVolume> many;
    // Thirty drives overflow the 600 pixels used below as soon as each takes more than 20.
    for (int i = 0; i < 30; ++i)
        many << popupVolume({.name = QStringLiteral("Drive %1").arg(i)});
    Inputs inputs{.externalVolumes = many};
    MenuBarPopupView view;
    view.setViewModel(buildViewModel(inputs));
    // Held only to compare addresses and never dereferenced afterwards, so a rebuilt row shows up
    // as a failed check and not as a crash.
    QWidget* secondRow = view.listItemWidget("row:" + many[1].id());
    ASSERT_TRUE(secondRow);

    // The busy id changes: the rows stay the same widgets.
    inputs.isBusyVolumeID = many[0].id();
    // The model is built anew with only the busy id changed, and for a different drive than the
    // row being watched. Replacing that row would also lose any focus it held.
    view.setViewModel(buildViewModel(inputs));
    EXPECT_EQ(view.listItemWidget("row:" + many[1].id()), secondRow);

    view.fitHeight(600);
    view.show();
    QTest::qWait(20);
    // The three checks belong together: the window stops at the limit, the content is taller than
    // that, and the scroll bar has a range. Its maximum would be 0 if everything fitted.
    EXPECT_EQ(view.height(), 600);
    EXPECT_GT(view.contentHeight(), 600);
    EXPECT_GT(view.scrollArea()->verticalScrollBar()->maximum(), 0);
    view.grab().save(shotsFolder().filePath(QStringLiteral("popup-scrolling-en.png")));
}
