/*
 * Drives the notch card with Qt events and setting changes, then checks what the controller, the
 * card and the panel window report. Each test first shows something through hud() and calls
 * presentedPanel(), because the pointer, language and window checks need a card that is already
 * up. The controller holds the state the tests read back, such as isPresented(), isHovering() and
 * hasPendingDismiss().
 */
#include "NotchPanelFixture.h"

#include "unit/menubar/notch/NotchTestVolumes.h"
#include "menubar/notch/NotchPillButton.h"

#include <QEnterEvent>

class NotchPanelInteractionTest : public NotchPanelFixture {};

TEST_F(NotchPanelInteractionTest, PillsSendTheirActionsAndTheCloseButtonClosesTheCard)
{
    const DiskVolume dirty = notchVolume(QStringLiteral("WINDOWS"), VolumeMountState::mountedReadWrite,
                                         FileSystemFormat::ntfs, true);
    hud().showVolumeMounted(dirty, nullptr);
    presentedPanel();

    // The view as the controller hosts it, with a recording callback in place of the
    // controller's own.
    QList<HUDAction> sent;
    // This second view shares the controller with the hosted one, so closing the card here shows
    // up in hud().isPresented().
    NotchHUDRootView view(hud(), AppSettings::shared(), [&](const HUDAction& a) { sent.append(a); }, true);
    view.resize(420, 360);
    view.show();
    QCoreApplication::processEvents();

    // findChildren() gives siblings in the order they were added, and the expected list of actions
    // below relies on that order.
    const QList<NotchPillButton*> pills = view.card()->findChildren<NotchPillButton*>();
    ASSERT_EQ(pills.size(), 3);
    for (NotchPillButton* pill : pills)
        QTest::mouseClick(pill, Qt::LeftButton);
    EXPECT_EQ(sent, (QList<HUDAction>{{HUDAction::RepairDirty{dirty}}, {HUDAction::OpenFinder{dirty}},
                                      {HUDAction::CleanEject{dirty}}}));

    // Emptied so that the next check sees the close click alone: closing goes to the controller
    // and sends no action.
    sent.clear();
    QTest::mouseClick(view.card()->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_FALSE(hud().isPresented());
}

TEST_F(NotchPanelInteractionTest, ThePointerOverTheCardReachesTheController)
{
    hud().showStatusBanner(std::nullopt, QStringLiteral("STICK"), QString());
    NotchPanelWindow& panel = presentedPanel();
    NotchCardWidget& shown = card(panel);

    QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), shown.mapToGlobal(QPointF(20, 20)));
    QCoreApplication::sendEvent(&shown, &enter);
    // Hovering holds the card open: no dismissal is pending while the pointer is over it, and
    // leaving starts one again.
    EXPECT_TRUE(hud().isHovering());
    EXPECT_FALSE(hud().hasPendingDismiss());

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&shown, &leave);
    EXPECT_FALSE(hud().isHovering());
    EXPECT_TRUE(hud().hasPendingDismiss());
}

TEST_F(NotchPanelInteractionTest, ACardOnScreenFollowsTheLanguageAtOnce)
{
    hud().showVolumeMounted(notchVolume(QStringLiteral("STICK")), nullptr);
    NotchPanelWindow& panel = presentedPanel();
    // Finding the English text first proves that the Chinese one below comes from a change on a
    // card already shown.
    ASSERT_NE(labelWithText(card(panel), QStringLiteral("· External Drive Connected")), nullptr);

    AppSettings::shared().setLanguage(AppLanguage::zhHant);
    QCoreApplication::processEvents();
    EXPECT_NE(labelWithText(card(panel), QStringLiteral("· 偵測到外接硬碟")), nullptr);
    QStringList titles;
    for (NotchPillButton* pill : card(panel).findChildren<NotchPillButton*>())
        if (pill->isVisible())
            titles.append(pill->pill().title);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("啟用 NTFS 讀寫"), QStringLiteral("開啟 Finder")}));
}

TEST_F(NotchPanelInteractionTest, ThePanelFloatsWithoutTakingFocus)
{
    hud().showProgress(QStringLiteral("L"), QStringLiteral("T"), QString());
    NotchPanelWindow& panel = presentedPanel();
    const Qt::WindowFlags flags = panel.windowFlags();
    // Qt::Tool is made of several bits, and testFlag() is true just when all of them are set.
    for (Qt::WindowType flag : {Qt::Tool, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus})
        EXPECT_TRUE(flags.testFlag(flag)) << flag;
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(panel.focusPolicy(), Qt::NoFocus);
}

// The panel lives as long as the process, the settings object of a test does not: a card
// drawn after the settings were read afresh follows the new object.
TEST_F(NotchPanelInteractionTest, ThePanelFollowsASettingsObjectReadAfresh)
{
    hud().showVolumeMounted(notchVolume(QStringLiteral("STICK")), nullptr);
    presentedPanel();

    installPlatform({{QStringLiteral("bf.language"), QStringLiteral("zh-Hant")}});
    // STICK is still on the card, so OTHER makes the count in the header 2.
    hud().showVolumeMounted(notchVolume(QStringLiteral("OTHER")), nullptr);
    QCoreApplication::processEvents();
    EXPECT_NE(labelWithText(card(*hud().panel()), QStringLiteral("· 偵測到 2 個外接磁區")), nullptr);

    // A panel still listening to the former settings object would miss this change and stay
    // Chinese.
    AppSettings::shared().setLanguage(AppLanguage::english);
    QCoreApplication::processEvents();
    EXPECT_NE(labelWithText(card(*hud().panel()), QStringLiteral("· 2 External Volumes Connected")), nullptr);
}
