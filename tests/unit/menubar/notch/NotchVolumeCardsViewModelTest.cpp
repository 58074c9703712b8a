/*
 * Checks how a volume's state, file system, dirty flag and the language become the badges, tints,
 * actions and pills of the notch cards. Volumes come from notchVolume, go through the view model
 * functions and are compared with expected values written out by hand. Several tests are tables
 * run through one loop, where SCOPED_TRACE names the failing row. Captions are spelled out in
 * English and Chinese, so a changed caption in the view model has to be changed here too. Where
 * whole pills are compared, the action and the volume it carries count as well, so a pill tied to
 * the wrong volume fails.
 */
#include "NotchTestVolumes.h"

#include "support/PlatformFixture.h"
#include "menubar/notch/NotchVolumeCardsViewModel.h"

namespace {

constexpr auto en = AppLanguage::english;
constexpr auto zh = AppLanguage::zhHant;
using State = VolumeMountState;
using FS = FileSystemFormat;

// Keeps the order of the pills, so comparing the result checks which pills there are and how they
// are arranged, but not their symbols, tints or actions.
QStringList titles(const QList<HUDPill>& pills)
{
    QStringList result;
    for (const HUDPill& pill : pills)
        result.append(pill.title);
    return result;
}

} // namespace

using NotchVolumeCardsViewModelTest = PlatformFixture;

// The badge names the file system only while the volume is mounted and not locked; locked and
// unmounted volumes show the state alone. The tint follows the state and not the file system, as
// the two orange rows show.
TEST_F(NotchVolumeCardsViewModelTest, StateColoursAndBadges)
{
    const struct {
        State state;
        FS fileSystem;
        HUDTint tint;
        QString english;
        QString chinese;
    } cases[] = {
        {State::mountedReadWrite, FS::ntfs, HUDTint::green, QStringLiteral("NTFS · R/W"), QStringLiteral("NTFS · 可讀寫")},
        {State::mountedReadOnly, FS::exfat, HUDTint::orange, QStringLiteral("exFAT · Read-Only"), QStringLiteral("exFAT · 唯讀")},
        {State::mountedReadOnly, FS::hfsPlus, HUDTint::orange, QStringLiteral("Mac OS Extended · Read-Only"),
         QStringLiteral("Mac OS Extended · 唯讀")},
        {State::dirtyLocked, FS::ntfs, HUDTint::red, QStringLiteral("Locked"), QStringLiteral("已鎖定")},
        {State::unmounted, FS::fat32, HUDTint::gray, QStringLiteral("Unmounted"), QStringLiteral("未掛載")},
    };
    for (const auto& c : cases) {
        // The English badge differs in each row, so it also serves as the label of a failure.
        SCOPED_TRACE(c.english.toStdString());
        const DiskVolume v = notchVolume(QStringLiteral("V"), c.state, c.fileSystem);
        EXPECT_EQ(stateTint(c.state), c.tint);
        EXPECT_EQ(badgeText(v, en), c.english);
        EXPECT_EQ(badgeText(v, zh), c.chinese);
        // Both cards colour the volume alike.
        EXPECT_EQ(singleVolumeCard(v, false, en).stateTint, c.tint);
        // The volume is listed twice to give the list card several rows, and only the first is
        // looked at.
        EXPECT_EQ(multiVolumesCard({v, v}, {}, en).rows.first().stateTint, c.tint);
    }
}

// Repair is offered for a dirty flag or a locked state on any of the file systems tried, and it
// takes the place of enable. Enable is for NTFS that is not yet writable, and clean eject appears
// only on volumes mounted read/write. Finder is in each row.
TEST_F(NotchVolumeCardsViewModelTest, WhichActionsAVolumeOffers)
{
    using A = VolumeAction;
    const struct {
        const char* volume;
        State state;
        FS fileSystem;
        bool dirty;
        // When false, repair and enable both drop out and Finder is left, as the last two rows
        // show for a locked and a read-only volume.
        bool privileged;
        QList<A> actions;
    } cases[] = {
        {"unmounted NTFS", State::unmounted, FS::ntfs, false, true, {A::enable, A::finder}},
        {"read-only NTFS", State::mountedReadOnly, FS::ntfs, false, true, {A::enable, A::finder}},
        {"read/write NTFS with dirty flag", State::mountedReadWrite, FS::ntfs, true, true, {A::repair, A::finder, A::cleanEject}},
        {"locked NTFS without flag", State::dirtyLocked, FS::ntfs, false, true, {A::repair, A::finder}},
        {"read-only exFAT", State::mountedReadOnly, FS::exfat, false, true, {A::finder}},
        {"read-only exFAT with dirty flag", State::mountedReadOnly, FS::exfat, true, true, {A::repair, A::finder}},
        {"read/write FAT32", State::mountedReadWrite, FS::fat32, false, true, {A::finder, A::cleanEject}},
        {"read/write NTFS", State::mountedReadWrite, FS::ntfs, false, true, {A::finder, A::cleanEject}},
        {"locked NTFS, unprivileged", State::dirtyLocked, FS::ntfs, true, false, {A::finder}},
        {"read-only NTFS, unprivileged", State::mountedReadOnly, FS::ntfs, false, false, {A::finder}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        // List equality depends on order, so a row also fixes the sequence: repair or enable
        // first, then Finder, then clean eject.
        EXPECT_EQ(volumeActions(notchVolume(QStringLiteral("V"), c.state, c.fileSystem, c.dirty), c.privileged), c.actions);
    }
}

TEST_F(NotchVolumeCardsViewModelTest, SingleCardPillsInBothLanguages)
{
    // Writable and dirty at once, which gives the longest set of pills: the flag brings repair and
    // the writable mount brings clean eject.
    const DiskVolume dirty = notchVolume(QStringLiteral("WIN"), State::mountedReadWrite, FS::ntfs, true);
    const SingleVolumeCardModel english = singleVolumeCard(dirty, false, en);
    const SingleVolumeCardModel chinese = singleVolumeCard(dirty, false, zh);

    EXPECT_EQ(titles(english.pills),
              (QStringList{QStringLiteral("Repair Lock"), QStringLiteral("Open Finder"), QStringLiteral("Clean Eject")}));
    EXPECT_EQ(titles(chinese.pills),
              (QStringList{QStringLiteral("一鍵修復鎖定"), QStringLiteral("開啟 Finder"), QStringLiteral("純淨退出")}));
    // Compares complete pills, so symbol, primary flag, tint and action are covered too. Each
    // action has to carry this very volume.
    const QList<HUDPill> expected{
        {QStringLiteral("Repair Lock"), QStringLiteral("wrench.and.screwdriver.fill"), true, HUDTint::orange,
         {HUDAction::RepairDirty{dirty}}},
        {QStringLiteral("Open Finder"), QStringLiteral("folder.fill"), false, HUDTint::blue, {HUDAction::OpenFinder{dirty}}},
        {QStringLiteral("Clean Eject"), QStringLiteral("eject.fill"), false, HUDTint::blue, {HUDAction::CleanEject{dirty}}},
    };
    EXPECT_EQ(english.pills, expected);

    // Without the dirty flag the first pill is enable. It is primary like repair, but blue where
    // repair is orange.
    const DiskVolume readOnly = notchVolume(QStringLiteral("WIN"), State::mountedReadOnly, FS::ntfs);
    const HUDPill enable = singleVolumeCard(readOnly, false, zh).pills.first();
    EXPECT_EQ(enable, (HUDPill{QStringLiteral("啟用 NTFS 讀寫"), QStringLiteral("lock.open.fill"), true, HUDTint::blue,
                               {HUDAction::EnableReadWrite{readOnly}}}));
    EXPECT_EQ(singleVolumeCard(readOnly, false, en).pills.first().title, QStringLiteral("Enable Read/Write"));
}

TEST_F(NotchVolumeCardsViewModelTest, SingleCardTitleRow)
{
    DiskVolume sd = notchVolume(QStringLiteral("CAMERA"), State::mountedReadOnly, FS::exfat);
    // notchVolume has no parameter for the bus, so it is set on the finished volume.
    sd.connectionBus = QStringLiteral("SD Card Reader");
    // Put together with the volume's own formatters, so the test checks the order and separator of
    // the two sizes and does not depend on how a size is printed.
    const QString sizes = sd.formattedFree() + QStringLiteral(" / ") + sd.formattedTotal();

    const SingleVolumeCardModel plain = singleVolumeCard(sd, false, en);
    EXPECT_EQ(plain.name, QStringLiteral("CAMERA"));
    EXPECT_EQ(plain.iconSystemName, QStringLiteral("sdcard.fill"));
    EXPECT_EQ(plain.subtitle, sizes);
    EXPECT_EQ(plain.badge, QStringLiteral("exFAT · Read-Only"));
    EXPECT_EQ(plain.stateTint, HUDTint::orange);
    EXPECT_EQ(titles(plain.pills), QStringList{QStringLiteral("Open Finder")});
    // 64 GB in total less 16 GB free leaves 48 GB used, and 48 / 64 is 0.75.
    EXPECT_DOUBLE_EQ(plain.usedFraction, 0.75);

    // With the second argument true, the hint about editing replaces the sizes. The same volume is
    // passed both times, so the flag alone makes the difference.
    EXPECT_EQ(singleVolumeCard(sd, true, en).subtitle, QStringLiteral("Ready to edit & delete files in Finder"));
    EXPECT_EQ(singleVolumeCard(sd, true, zh).subtitle, QStringLiteral("現在可在 Finder 直接編輯與刪除檔案"));
}

TEST_F(NotchVolumeCardsViewModelTest, UsageBarFill)
{
    // Orange starts strictly above 0.88, hence the pair 0.88 and 0.8801. The fill is bar width
    // times used fraction, but at least 4: 0.005 * 368 is 1.84 and becomes 4, and a bar of width 0
    // also yields 4.
    const struct {
        double used;
        double width;
        HUDTint tint;
        double fillWidth;
    } cases[] = {
        {0.88, 368, HUDTint::blue, 0.88 * 368},
        {0.8801, 368, HUDTint::orange, 0.8801 * 368},
        {1.0, 368, HUDTint::orange, 368},
        {0.0, 368, HUDTint::blue, 4},
        {0.005, 368, HUDTint::blue, 4},
        {0.5, 0, HUDTint::blue, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.used);
        EXPECT_EQ(usageFillTint(c.used), c.tint);
        EXPECT_DOUBLE_EQ(usageFillWidth(c.width, c.used), c.fillWidth);
    }
}

TEST_F(NotchVolumeCardsViewModelTest, SeveralVolumesShowFourRowsButEnableAllCountsEveryOne)
{
    // Five volumes, one more than the card has rows. B is writable already and D is dirty, which
    // calls for repair, so enable-all takes A, C and E. E has no row of its own but still counts,
    // which makes the 3 in the caption.
    const QList<DiskVolume> volumes{
        notchVolume(QStringLiteral("A"), State::mountedReadOnly, FS::ntfs),
        notchVolume(QStringLiteral("B"), State::mountedReadWrite, FS::exfat),
        notchVolume(QStringLiteral("C"), State::mountedReadOnly, FS::ntfs),
        notchVolume(QStringLiteral("D"), State::mountedReadOnly, FS::ntfs, true),
        notchVolume(QStringLiteral("E"), State::mountedReadOnly, FS::ntfs),
    };
    const MultiVolumesCardModel card = multiVolumesCard(volumes, {}, en);

    ASSERT_EQ(card.rows.size(), 4);
    // D in last place shows that the rows keep the order of the list and that the fifth volume is
    // the one dropped.
    EXPECT_EQ(card.rows.last().name, QStringLiteral("D"));
    // Has to stop the test on failure, because the next check dereferences the optional.
    ASSERT_TRUE(card.enableAll);
    EXPECT_EQ(*card.enableAll, (HUDPill{QStringLiteral("Enable All R/W (3)"), QStringLiteral("lock.open.fill"), true,
                                        HUDTint::blue,
                                        {HUDAction::EnableAllReadWrite{{volumes[0], volumes[2], volumes[4]}}}}));
    EXPECT_EQ(card.ejectAll, (HUDPill{QStringLiteral("Eject All"), QStringLiteral("eject.circle.fill"), false,
                                      HUDTint::blue, {HUDAction::EjectAll{}}}));
    EXPECT_EQ(multiVolumesCard(volumes, {}, zh).enableAll->title, QStringLiteral("全部啟用讀寫 (3)"));
    EXPECT_EQ(multiVolumesCard(volumes, {}, zh).ejectAll.title, QStringLiteral("全部安全退出"));
}

// The enable-all pill appears from two eligible volumes on. With a single one, the row's own
// enable pill does the same job.
TEST_F(NotchVolumeCardsViewModelTest, EnableAllNeedsTwoVolumes)
{
    const DiskVolume readOnly = notchVolume(QStringLiteral("A"), State::mountedReadOnly, FS::ntfs);
    const DiskVolume locked = notchVolume(QStringLiteral("L"), State::dirtyLocked, FS::ntfs);
    const DiskVolume writable = notchVolume(QStringLiteral("W"), State::mountedReadWrite, FS::ntfs);
    const DiskVolume dirty = notchVolume(QStringLiteral("D"), State::mountedReadOnly, FS::ntfs, true);
    const struct {
        const char* list;
        QList<DiskVolume> volumes;
        // Number of volumes the enable-all action must carry; nullopt means the pill must be
        // absent.
        std::optional<int> count;
    } cases[] = {
        {"empty", {}, std::nullopt},
        {"one needing", {readOnly, writable, dirty}, std::nullopt},
        // Locked without the flag: its row offers repair, yet enable-all takes it.
        {"read-only and locked", {readOnly, locked}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        const MultiVolumesCardModel card = multiVolumesCard(c.volumes, {}, en);
        EXPECT_EQ(card.enableAll.has_value(), c.count.has_value());
        // Both sides are tested again because the check above lets the test go on after a
        // mismatch, and reading an empty optional would be undefined.
        if (card.enableAll && c.count) {
            EXPECT_EQ(std::get<HUDAction::EnableAllReadWrite>(card.enableAll->action.value).volumes.size(), *c.count);
        }
        // Eject-all does not depend on the volumes: it is expected even for the empty list.
        EXPECT_EQ(card.ejectAll.action, HUDAction{HUDAction::EjectAll{}});
    }
    EXPECT_TRUE(multiVolumesCard({}, {}, en).rows.isEmpty());
}

TEST_F(NotchVolumeCardsViewModelTest, RowsDetailAndMiniPills)
{
    const DiskVolume autoOn = notchVolume(QStringLiteral("AUTO"), State::mountedReadWrite, FS::ntfs);
    const DiskVolume locked = notchVolume(QStringLiteral("LOCK"), State::dirtyLocked, FS::ntfs, true);
    const DiskVolume readOnly = notchVolume(QStringLiteral("RO"), State::mountedReadOnly, FS::ntfs);
    const QList<DiskVolume> volumes{autoOn, locked, readOnly};
    // Only AUTO is in the set, so its detail opens with the automatic text in place of the badge
    // that the other rows show.
    const QSet<QString> autoIDs{autoOn.id()};

    const auto english = multiVolumesCard(volumes, autoIDs, en).rows;
    const auto chinese = multiVolumesCard(volumes, autoIDs, zh).rows;
    // The three volumes share the free space set by notchVolume, so one formatted text fits each
    // row.
    const QString free = autoOn.formattedFree();

    EXPECT_EQ(english[0].detail, QStringLiteral("Auto R/W · ") + free);
    EXPECT_EQ(chinese[0].detail, QStringLiteral("已自動啟用讀寫 · ") + free);
    EXPECT_EQ(english[1].detail, QStringLiteral("Locked · ") + free);
    EXPECT_EQ(chinese[2].detail, QStringLiteral("NTFS · 唯讀 · ") + free);

    // Rows use shorter captions than the single card, but the same choice and order of actions.
    EXPECT_EQ(titles(english[0].pills), (QStringList{QStringLiteral("Finder"), QStringLiteral("Eject")}));
    EXPECT_EQ(titles(chinese[0].pills), (QStringList{QStringLiteral("Finder"), QStringLiteral("退出")}));
    EXPECT_EQ(titles(english[1].pills), (QStringList{QStringLiteral("Repair"), QStringLiteral("Finder")}));
    EXPECT_EQ(titles(chinese[1].pills), (QStringList{QStringLiteral("修復"), QStringLiteral("Finder")}));
    EXPECT_EQ(titles(english[2].pills), (QStringList{QStringLiteral("Enable"), QStringLiteral("Finder")}));
    EXPECT_EQ(titles(chinese[2].pills), (QStringList{QStringLiteral("啟用"), QStringLiteral("Finder")}));

    // Mini pills carry no symbol; repair is the orange primary one.
    EXPECT_EQ(english[1].pills[0], (HUDPill{QStringLiteral("Repair"), QString(), true, HUDTint::orange,
                                            {HUDAction::RepairDirty{locked}}}));
    // The short caption Eject still stands for CleanEject with this row's own volume.
    EXPECT_EQ(english[0].pills[1].action, HUDAction{HUDAction::CleanEject{autoOn}});
    EXPECT_EQ(english[0].id, autoOn.id());
    EXPECT_EQ(english[1].stateTint, HUDTint::red);
}
