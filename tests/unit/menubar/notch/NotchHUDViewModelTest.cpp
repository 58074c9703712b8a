/*
 * Checks how notch content becomes the texts, symbols and pills of a card, without a controller or
 * window. Content built by the small helpers goes through notchCardModel() together with a
 * language, and the resulting header and body are compared with fixed values or with the
 * translation table. The header label, the eject summary and the top padding also have functions
 * of their own, which are tested directly.
 */
#include "NotchTestVolumes.h"

#include "support/PlatformFixture.h"
#include "core/text/L10n.h"
#include "menubar/notch/NotchHUDViewModel.h"

namespace {

constexpr auto en = AppLanguage::english;
constexpr auto zh = AppLanguage::zhHant;
using Content = NotchHUDContent;

// Names run from V0 upwards, so the volumes of one list differ. A count of 0 gives an empty list.
QList<DiskVolume> volumesNamed(int count)
{
    QList<DiskVolume> volumes;
    for (int i = 0; i < count; ++i)
        volumes.append(notchVolume(QStringLiteral("V%1").arg(i)));
    return volumes;
}

Content mounted(QList<DiskVolume> volumes, QSet<QString> autoIDs = {}, std::optional<QString> label = std::nullopt)
{
    return {Content::VolumesMounted{.volumes = std::move(volumes), .autoActivatedIDs = std::move(autoIDs),
                                    .eventLabel = std::move(label)}};
}

} // namespace

using NotchHUDViewModelTest = PlatformFixture;

// For volumes, a label that is not empty wins. Otherwise two or more volumes give the count text,
// even when both were auto-enabled, and a single one gives the auto-enabled or the plain text. No
// volume at all reads like one plain volume.
TEST_F(NotchHUDViewModelTest, HeaderEventLabel)
{
    const QList<DiskVolume> one = volumesNamed(1);
    const QList<DiskVolume> two = volumesNamed(2);
    // Ids are taken from the volumes themselves, since the marks are matched by id.
    const QSet<QString> bothAuto{two[0].id(), two[1].id()};
    const struct {
        const char* content;
        Content value;
        QString english;
        QString chinese;
    } cases[] = {
        {"progress", {Content::Progress{QStringLiteral("Working..."), QStringLiteral("T"), QString()}},
         QStringLiteral("Working..."), QStringLiteral("Working...")},
        {"banner with empty label", {Content::StatusBanner{QString(), QStringLiteral("T"), QString(), true}}, QString(), QString()},
        {"eject question", {Content::EjectConfirm{one, 3}}, QStringLiteral("Before Ejecting"), QStringLiteral("退出前提醒")},
        {"volumes with a label", mounted(one, {}, QStringLiteral("NTFS Read/Write Enabled")),
         QStringLiteral("NTFS Read/Write Enabled"), QStringLiteral("NTFS Read/Write Enabled")},
        {"empty label counts as none", mounted(one, {}, QString()), QStringLiteral("External Drive Connected"),
         QStringLiteral("偵測到外接硬碟")},
        {"one auto-enabled", mounted(one, {one[0].id()}), QStringLiteral("NTFS Read/Write Auto-Enabled"),
         QStringLiteral("已自動啟用 NTFS 讀寫")},
        {"no volume", mounted({}), QStringLiteral("External Drive Connected"), QStringLiteral("偵測到外接硬碟")},
        {"two, both auto", mounted(two, bothAuto), QStringLiteral("2 External Volumes Connected"),
         QStringLiteral("偵測到 2 個外接磁區")},
        {"six", mounted(volumesNamed(6)), QStringLiteral("6 External Volumes Connected"), QStringLiteral("偵測到 6 個外接磁區")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(notchEventLabel(c.value, en), c.english);
        EXPECT_EQ(notchEventLabel(c.value, zh), c.chinese);
        const NotchCardModel card = notchCardModel(c.value, en);
        // The prefix is added even to an empty label, so the banner without one expects just the
        // dot and the space.
        EXPECT_EQ(card.eventLine, QStringLiteral("· ") + c.english);
        EXPECT_EQ(card.productName, QStringLiteral("Brindleaf"));
    }
}

// The body depends on the count being exactly one. An empty list takes the body for several
// volumes, like two or six do.
TEST_F(NotchHUDViewModelTest, VolumesBodyByCount)
{
    const QList<DiskVolume> one = volumesNamed(1);
    const NotchCardModel single = notchCardModel(mounted(one, {one[0].id()}), en);
    ASSERT_TRUE(std::holds_alternative<SingleVolumeCardModel>(single.body));
    EXPECT_EQ(std::get<SingleVolumeCardModel>(single.body).subtitle, QStringLiteral("Ready to edit & delete files in Finder"));

    for (int count : {0, 2, 6}) {
        SCOPED_TRACE(count);
        const NotchCardModel several = notchCardModel(mounted(volumesNamed(count)), en);
        ASSERT_TRUE(std::holds_alternative<MultiVolumesCardModel>(several.body));
        // At most four rows are made: 0 gives 0, 2 gives 2 and 6 gives 4, although the header
        // still counts six.
        EXPECT_EQ(std::get<MultiVolumesCardModel>(several.body).rows.size(), std::min(count, 4));
    }
}

TEST_F(NotchHUDViewModelTest, BannerAndProgressBodies)
{
    // The success flag decides symbol and tint together. The title and subtitle pass through
    // unchanged.
    const struct {
        bool isSuccess;
        QString symbol;
        HUDTint tint;
    } cases[] = {
        {true, QStringLiteral("checkmark.circle.fill"), HUDTint::green},
        {false, QStringLiteral("exclamationmark.triangle.fill"), HUDTint::orange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.isSuccess);
        const auto body = notchCardModel({Content::StatusBanner{QStringLiteral("L"), QStringLiteral("STICK"),
                                                                QStringLiteral("Safely ejected"), c.isSuccess}},
                                         en)
                              .body;
        EXPECT_EQ(std::get<StatusBannerBodyModel>(body),
                  (StatusBannerBodyModel{c.symbol, c.tint, QStringLiteral("STICK"), QStringLiteral("Safely ejected")}));
    }
    // Chinese is passed in, yet the texts come out as given: they were already put into words when
    // the content was made.
    const auto progress = notchCardModel({Content::Progress{QStringLiteral("L"), QStringLiteral("T"), QString()}}, zh).body;
    EXPECT_EQ(std::get<ProgressBodyModel>(progress), (ProgressBodyModel{QStringLiteral("T"), QString()}));
}

// Most texts are compared with the translation table, so the loop proves that the right entry is
// used in both languages and not what it says.
TEST_F(NotchHUDViewModelTest, EjectQuestion)
{
    const QList<DiskVolume> volumes{notchVolume(QStringLiteral("A"))};
    for (AppLanguage language : {en, zh}) {
        SCOPED_TRACE(rawValue(language).toStdString());
        const L10n l10n{language};
        // Seven files against one volume, so a title that counted volumes instead of files would
        // fail.
        const auto body = std::get<EjectConfirmBodyModel>(notchCardModel({Content::EjectConfirm{volumes, 7}}, language).body);
        EXPECT_EQ(body.systemImage, QStringLiteral("externaldrive.fill"));
        EXPECT_EQ(body.title, l10n.ejectPromptTitle(7));
        EXPECT_EQ(body.subtitle, l10n.ejectPromptSubtitle());
        EXPECT_EQ(body.summary, QStringLiteral("A"));
        // Order matters, as the lists are compared item by item: plain eject first, then the
        // highlighted pill that cleans. The clean flag in the action is what tells the two
        // operations apart.
        const QList<HUDPill> pills{
            {l10n.ejectPromptOnlyEject(), QStringLiteral("eject"), false, HUDTint::blue,
             {HUDAction::ConfirmEjectAll{.clean = false}}},
            {l10n.popoverCleanAndEject(), QStringLiteral("trash"), true, HUDTint::blue,
             {HUDAction::ConfirmEjectAll{.clean = true}}},
        };
        EXPECT_EQ(body.pills, pills);
    }
    // One title is spelled out as well, because the comparison above would still hold if the
    // table's wording were wrong.
    EXPECT_EQ(std::get<EjectConfirmBodyModel>(notchCardModel({Content::EjectConfirm{volumes, 7}}, en).body).title,
              QStringLiteral("Remove 7 leftover files before ejecting"));
}

// Drives alone are listed by name. As soon as a share is among them, the counts come first: one
// drive and one share give "1 external, 1 network: A, S". The separator between names follows the
// language.
TEST_F(NotchHUDViewModelTest, EjectSummaryLine)
{
    const DiskVolume a = notchVolume(QStringLiteral("A"));
    const DiskVolume b = notchVolume(QStringLiteral("B"));
    const DiskVolume s = notchVolume(QStringLiteral("S"), VolumeMountState::mountedReadWrite, FileSystemFormat::smb, false, true);
    const DiskVolume t = notchVolume(QStringLiteral("T"), VolumeMountState::mountedReadWrite, FileSystemFormat::smb, false, true);
    const struct {
        const char* volumes;
        QList<DiskVolume> list;
        QString english;
        QString chinese;
    } cases[] = {
        {"drives only", {a, b}, QStringLiteral("A, B"), QStringLiteral("A、B")},
        {"drive and share", {a, s}, QStringLiteral("1 external, 1 network: A, S"), QStringLiteral("外接硬碟 1 個、網路共享 1 個：A、S")},
        {"shares only", {s, t}, QStringLiteral("2 network share(s): S, T"), QStringLiteral("網路共享 2 個：S、T")},
        {"nothing", {}, QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volumes);
        EXPECT_EQ(ejectSummaryLine(c.list, en), c.english);
        EXPECT_EQ(ejectSummaryLine(c.list, zh), c.chinese);
    }
}

// The expected values fit the inset plus 4, kept between 12 and 36: 20 gives 24, 37.5 would give
// 41.5 and is cut to 36, and 0 or -3 end at 12. A missing inset gives 12 too.
TEST_F(NotchHUDViewModelTest, RoomLeftForANotch)
{
    const struct {
        std::optional<double> inset;
        double padding;
    } cases[] = {{std::nullopt, 12}, {0, 12}, {20, 24}, {32, 36}, {37.5, 36}, {-3, 12}};
    for (const auto& c : cases) {
        // The -1 is just a label in the trace for the row without an inset; the function itself
        // gets the empty value.
        SCOPED_TRACE(c.inset.value_or(-1));
        EXPECT_DOUBLE_EQ(notchTopPadding(c.inset), c.padding);
    }
}
