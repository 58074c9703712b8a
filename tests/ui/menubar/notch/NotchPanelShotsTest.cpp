/*
 * Shows cards in many states, saves a picture of each and checks its geometry and texts. The
 * helpers at the top build the volumes, and showSeveral() fills one card step by step.
 * EachCardKind runs a table of cases through the same controller, while the other tests cover a
 * desktop without a compositor, texts that are too long and a dark palette. A case picks its
 * desktop and language before it shows the card, and the picture is saved after the checks.
 */
#include "NotchPanelFixture.h"

#include "unit/menubar/notch/NotchTestVolumes.h"

#include <QApplication>

#include <functional>

namespace {

using State = VolumeMountState;
using FS = FileSystemFormat;

// Sets the free space from the used share of the total: 0.25 used of 1000 bytes leaves 750 free.
// The volume is taken by value, so the caller's own stays as it was.
DiskVolume withUsage(DiskVolume volume, double usedFraction)
{
    volume.freeBytes = static_cast<qint64>(static_cast<double>(volume.totalBytes) * (1 - usedFraction));
    return volume;
}

// The order matters: showSeveral() presents WORK alone and adds the rest after it. All five count
// in the header, while the English case looks for the names of the first four only.
QList<DiskVolume> severalVolumes()
{
    return {
        notchVolume(QStringLiteral("WORK"), State::mountedReadWrite, FS::ntfs),
        notchVolume(QStringLiteral("BACKUP"), State::mountedReadOnly, FS::ntfs),
        notchVolume(QStringLiteral("WINDOWS"), State::dirtyLocked, FS::ntfs, true),
        notchVolume(QStringLiteral("CAMERA"), State::unmounted, FS::exfat),
        notchVolume(QStringLiteral("ARCHIVE"), State::mountedReadOnly, FS::ntfs),
    };
}

// Waits up to 2000 ms for the first volume to be presented before adding the others, so they join
// a card already on screen. A timeout is recorded as a failure, but the remaining volumes are
// still added.
void showSeveral(NotchHUDController& hud)
{
    const QList<DiskVolume> volumes = severalVolumes();
    hud.showVolumeMounted(volumes[0], nullptr, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hud.isPresented(); }, 2000));
    for (const DiskVolume& volume : volumes.mid(1))
        hud.showVolumeMounted(volume, nullptr);
}

} // namespace

class NotchPanelShotsTest : public NotchPanelFixture {};

// Every kind of card, drawn for a person to look at, and checked for what a picture would
// show wrong: a card out of place, a short text cut off, clicks caught outside the card.
TEST_F(NotchPanelShotsTest, EachCardKind)
{
    const DiskVolume stick = notchVolume(QStringLiteral("STICK"), State::mountedReadOnly, FS::ntfs);
    const DiskVolume share = notchVolume(QStringLiteral("Team Share"), State::mountedReadWrite, FS::smb, false, true);
    const DiskVolume photos = notchVolume(QStringLiteral("PHOTOS"), State::mountedReadWrite, FS::exfat);
    // std::function lets the table hold both the plain function showSeveral and lambdas. Those
    // that capture stick, photos and share do so by reference, which holds because the table lives
    // no longer than they do.
    const struct {
        const char* name;
        AppLanguage language;
        std::function<void(NotchHUDController&)> show;
        QStringList texts; // shown in full
    } cases[] = {
        {"volumes-several", AppLanguage::english, showSeveral,
         {QStringLiteral("· 5 External Volumes Connected"), QStringLiteral("WORK"), QStringLiteral("BACKUP"),
          QStringLiteral("WINDOWS"), QStringLiteral("CAMERA")}},
        {"volumes-several-zh", AppLanguage::zhHant, showSeveral,
         {QStringLiteral("· 偵測到 5 個外接磁區"), QStringLiteral("WORK")}},
        {"volume-single", AppLanguage::english, [&](auto& h) { h.showVolumeMounted(stick, nullptr); },
         {QStringLiteral("· External Drive Connected"), QStringLiteral("STICK")}},
        {"volume-single-auto-zh", AppLanguage::zhHant,
         [&](auto& h) { h.showVolumeMounted(withUsage(notchVolume(QStringLiteral("STICK"), State::mountedReadWrite), 0.3), nullptr, true); },
         {QStringLiteral("· 已自動啟用 NTFS 讀寫"), QStringLiteral("現在可在 Finder 直接編輯與刪除檔案")}},
        {"volume-single-dirty", AppLanguage::english,
         [&](auto& h) {
             // The text passed last takes the place of the usual "External Drive Connected" in the
             // header.
             h.showVolumeMounted(withUsage(notchVolume(QStringLiteral("WINDOWS"), State::mountedReadWrite, FS::ntfs, true), 0.95),
                                 nullptr, false, QStringLiteral("Repaired & Enabled R/W"));
         },
         {QStringLiteral("· Repaired & Enabled R/W"), QStringLiteral("WINDOWS")}},
        {"progress", AppLanguage::english,
         [](auto& h) {
             // The subtitle is not among the texts of this case, so it may be cut without failing
             // the test. The same goes for the failure banner below.
             h.showProgress(QStringLiteral("Enabling NTFS Read/Write..."), QStringLiteral("STICK"),
                            QStringLiteral("Authenticate with Touch ID or password to mount Read/Write"));
         },
         {QStringLiteral("· Enabling NTFS Read/Write..."), QStringLiteral("STICK")}},
        {"banner-success", AppLanguage::english,
         [](auto& h) { h.showStatusBanner(std::nullopt, QStringLiteral("STICK"), QStringLiteral("Safely ejected. You can unplug it now.")); },
         {QStringLiteral("· Completed"), QStringLiteral("STICK"), QStringLiteral("Safely ejected. You can unplug it now.")}},
        {"banner-failure-zh", AppLanguage::zhHant,
         [](auto& h) {
             h.showStatusBanner(QStringLiteral("啟用未完成"), QStringLiteral("STICK"), QStringLiteral("請確認您的 Mac 登入密碼。"), false);
         },
         {QStringLiteral("· 啟用未完成"), QStringLiteral("STICK")}},
        {"eject-confirm", AppLanguage::english, [&](auto& h) { h.showEjectConfirm({stick, photos, share}, 12, nullptr); },
         {QStringLiteral("· Before Ejecting"), QStringLiteral("Remove 12 leftover files before ejecting"),
          QStringLiteral("2 external, 1 network: STICK, PHOTOS, Team Share")}},
        {"eject-confirm-zh", AppLanguage::zhHant, [&](auto& h) { h.showEjectConfirm({stick, photos}, 3, nullptr); },
         {QStringLiteral("· 退出前提醒"), QStringLiteral("退出前將清除 3 個殘留檔"), QStringLiteral("STICK、PHOTOS")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // True stands for a desktop with a compositor; the masked test below passes false.
        useDesktop(true);
        AppSettings::shared().setLanguage(c.language);
        c.show(hud());
        NotchPanelWindow& panel = presentedPanel();
        NotchCardWidget& shown = card(panel);

        // The window keeps one size for every case and the card varies in height alone. Across, 10
        // + 400 + 10 pixels make up the 420, so the card is centred.
        EXPECT_EQ(panel.size(), QSize(420, 360));
        EXPECT_EQ(shown.geometry().topLeft(), QPoint(10, 0));
        EXPECT_EQ(shown.width(), 400);
        EXPECT_GT(shown.height(), 60);
        EXPECT_LT(shown.height(), 360);
        for (const QString& text : c.texts) {
            // The label is dereferenced next, so a missing one must stop here. ASSERT leaves the
            // whole test, and the cases after this one then do not run.
            NotchTextLabel* label = labelWithText(shown, text);
            ASSERT_NE(label, nullptr) << text.toStdString();
            // A cut line ends in an ellipsis, so the joined lines equal the full text only when
            // nothing was left out.
            EXPECT_EQ(label->visibleLines().join(QString()), text) << "cut off";
        }
        // Every widget of the card lies inside it.
        for (QWidget* child : shown.findChildren<QWidget*>()) {
            if (!child->isVisible())
                continue;
            // A child may sit several levels deep, so its corner is mapped to the card's own
            // coordinates before the two rectangles are compared.
            const QRect inCard(child->mapTo(&shown, QPoint(0, 0)), child->size());
            EXPECT_TRUE(shown.rect().contains(inCard)) << child->metaObject()->className();
        }
        // Clicks land on the card and nowhere else.
        ASSERT_FALSE(surface->inputRegions.isEmpty());
        // The list grows as regions are set, and the last one belongs to the card now shown.
        // last() must not be called on an empty list, hence the ASSERT before it.
        const QRegion input = surface->inputRegions.last();
        EXPECT_TRUE(input.contains(shown.geometry().center()));
        // x = 210 is the middle of the card (10 + 400 / 2), so this point misses it only by lying
        // below. The point (2, 2) misses it by lying left of x = 10.
        EXPECT_FALSE(input.contains(QPoint(210, shown.geometry().bottom() + 20)));
        EXPECT_FALSE(input.contains(QPoint(2, 2)));

        saveShot(panel, QString::fromLatin1(c.name));
    }
}

TEST_F(NotchPanelShotsTest, WithoutACompositorThePanelIsCutToTheCard)
{
    useDesktop(false);
    hud().showVolumeMounted(notchVolume(QStringLiteral("STICK")), nullptr);
    NotchPanelWindow& panel = presentedPanel();

    EXPECT_FALSE(panel.isTranslucent());
    EXPECT_FALSE(panel.testAttribute(Qt::WA_TranslucentBackground));
    const QRect cardRect = card(panel).geometry();
    // With no translucency the mask alone hides the rest of the window, so it must cover the card
    // and end soon below it.
    EXPECT_TRUE(panel.mask().contains(cardRect.center()));
    EXPECT_FALSE(panel.mask().contains(QPoint(cardRect.center().x(), cardRect.bottom() + 10)));
    // Cutting the mask's bounds to the 420 by 360 window changes nothing only if they already lie
    // inside it.
    EXPECT_TRUE(panel.mask().boundingRect().intersected(QRect(0, 0, 420, 360)) == panel.mask().boundingRect());
    saveShot(panel, QStringLiteral("masked"));
}

TEST_F(NotchPanelShotsTest, LongTextsAreCutInsideTheCard)
{
    const QString longName = QStringLiteral("A volume name far too long to fit on one line of the card at all");
    const QString longSubtitle = QStringLiteral(
        "The mount did not become writable in time. Check that the drive is not locked by Windows Fast Startup, "
        "then try once more or repair the drive first.");
    hud().showStatusBanner(std::nullopt, longName, longSubtitle, false);
    NotchPanelWindow& panel = presentedPanel();

    // The labels are found by their full text although they draw less of it: the cut shows in
    // visibleLines(), not in the stored text.
    NotchTextLabel* title = labelWithText(card(panel), longName);
    NotchTextLabel* subtitle = labelWithText(card(panel), longSubtitle);
    ASSERT_TRUE(title && subtitle);
    EXPECT_EQ(title->visibleLines().size(), 1);
    // U+2026 is the ellipsis. The title gets one line and the subtitle two, each ending in it.
    EXPECT_TRUE(title->visibleLines().first().endsWith(QChar(0x2026)));
    EXPECT_EQ(subtitle->visibleLines().size(), 2);
    EXPECT_TRUE(subtitle->visibleLines().last().endsWith(QChar(0x2026)));
    // Two lines of text also need the height of two lines, or the second would be clipped when
    // drawn.
    EXPECT_GE(subtitle->height(), 2 * QFontMetrics(subtitle->font()).height());
    saveShot(panel, QStringLiteral("banner-long-texts"));
}

TEST_F(NotchPanelShotsTest, OnADarkDesktopTheCardIsDark)
{
    // The palette belongs to the whole application, so the old one is kept and put back once the
    // picture is taken. Otherwise later tests would draw dark cards.
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2e));
    dark.setColor(QPalette::WindowText, QColor(0xf2, 0xf2, 0xf2));
    QApplication::setPalette(dark);

    showSeveral(hud());
    NotchPanelWindow& panel = presentedPanel();
    const QImage shot = saveShot(panel, QStringLiteral("volumes-several-dark"));
    QApplication::setPalette(light);

    // A point of the card's own background, right of the header's close button row.
    const QPoint sample = (QPoint(30, 30) + card(panel).geometry().topLeft() + QPoint(200, 36)) * 2;
    // With the card at (10, 0) the point is (240, 66), doubled to (480, 132) in the picture's
    // pixels. Lightness runs from 0 to 255, so below 100 is clearly dark.
    EXPECT_LT(shot.pixelColor(sample).lightness(), 100);
}
