/*
 * Checks the feedback report from both ends: the JSON body that is sent, the optional diagnostics
 * summary, the character count of a text, and the short number taken from the reply. The sample
 * volumes carry a marker in their id, name and mount point, so a leak through one of these fields
 * shows up in the serialised summary. Bodies are parsed back before comparing, which keeps the
 * tests independent of key order.
 */
#include "updates/FeedbackReport.h"

#include "support/QStringPrinting.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

FeedbackReportInput input()
{
    FeedbackReportInput in;
    in.category = FeedbackCategory::ntfsRW;
    in.description = QStringLiteral("It broke");
    // Padded with spaces and a newline so that the body test can see the address being trimmed.
    in.contactEmail = QStringLiteral("  me@example.invalid \n");
    in.language = AppLanguage::zhHant;
    in.shortVersion = QStringLiteral("1.0");
    in.buildNumber = QStringLiteral("1");
    in.track = DistributionTrack::appStore;
    in.machine = {QStringLiteral("x86_64"), QStringLiteral("Debian GNU/Linux 12 (bookworm)")};
    return in;
}

// The dirty bit follows the state, and the ghost file count is the same for each volume.
DiskVolume drive(FileSystemFormat format, VolumeMountState state, bool share = false)
{
    return DiskVolume({.id = QStringLiteral("phys-sdz1-SECRET NAME"),
                       .bsdName = QStringLiteral("sdz1"),
                       .name = QStringLiteral("SECRET NAME"),
                       .fileSystem = format,
                       .mountPoint = QStringLiteral("/media/u/SECRET NAME"),
                       .isExternal = true,
                       .isNetworkShare = share,
                       .mountState = state,
                       .hasDirtyBit = state == VolumeMountState::dirtyLocked,
                       .ghostFilesCount = 3});
}

} // namespace

TEST(FeedbackReportTest, BodyWithoutDiagnosticsHasExactlyEightKeys)
{
    const QJsonObject body = QJsonDocument::fromJson(feedbackReportBody(input())).object();
    QStringList keys = body.keys();
    keys.sort();
    // Comparing the whole sorted list makes an added key fail as well as a missing one, so a new
    // field can't be sent unnoticed.
    EXPECT_EQ(keys, (QStringList{"app_version", "category", "contact_email", "description", "distribution_track", "locale",
                                 "os_version", "source"}));
    EXPECT_EQ(body.value("source").toString(), QStringLiteral("linux_app"));
    EXPECT_EQ(body.value("category").toString(), QStringLiteral("ntfs_rw"));
    EXPECT_EQ(body.value("contact_email").toString(), QStringLiteral("me@example.invalid"));
    EXPECT_EQ(body.value("locale").toString(), QStringLiteral("zh-Hant"));
    // Built from both version fields: 1.0 and build 1 become v1.0 (1).
    EXPECT_EQ(body.value("app_version").toString(), QStringLiteral("v1.0 (1)"));
    EXPECT_EQ(body.value("distribution_track").toString(), QStringLiteral("mas"));
    EXPECT_EQ(body.value("os_version").toString(), QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    // The body must be compact JSON; indented output would contain line breaks.
    EXPECT_FALSE(feedbackReportBody(input()).contains('\n'));
}

TEST(FeedbackReportTest, DiagnosticsTellOnlyFormatsAndStates)
{
    NTFSDriverEnvironment environment;
    // These two fields decide separate answers below: hasMacFUSE gives the driver name FUSE, and a
    // filled ntfs-3g path makes ntfs3g_bundled true.
    environment.hasMacFUSE = true;
    environment.ntfs3gPath = QStringLiteral("/usr/bin/ntfs-3g");
    const QJsonObject summary = diagnosticsSummary(
        environment,
        {drive(FileSystemFormat::ntfs, VolumeMountState::dirtyLocked), drive(FileSystemFormat::smb, VolumeMountState::mountedReadWrite, true),
         drive(FileSystemFormat::exfat, VolumeMountState::mountedReadOnly)},
        {QStringLiteral("aarch64"), QStringLiteral("Debian GNU/Linux 12 (bookworm)")});
    EXPECT_EQ(summary.value("arch").toString(), QStringLiteral("aarch64"));
    EXPECT_EQ(summary.value("os").toString(), QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    EXPECT_EQ(summary.value("driver").toString(), QStringLiteral("FUSE"));
    EXPECT_EQ(summary.value("fskit").toBool(), false);
    EXPECT_EQ(summary.value("ntfs3g_bundled").toBool(), true);
    const QJsonArray volumes = summary.value("external_volumes").toArray();
    // Three volumes go in and the share drops out; the remaining two keep their order, which the
    // index checks below rely on. Stops here on a wrong size so that they don't read past the end.
    ASSERT_EQ(volumes.size(), 2); // the share is not a drive
    // The whole object is compared, so an extra key such as a name or path would fail.
    EXPECT_EQ(volumes[0].toObject(), (QJsonObject{{"fs", "NTFS"}, {"state", "dirty"}, {"dirty", true}, {"ghost_count", 3}}));
    EXPECT_EQ(volumes[1].toObject().value("fs").toString(), QStringLiteral("exFAT"));
    EXPECT_FALSE(QJsonDocument(summary).toJson().contains("SECRET"));
    EXPECT_FALSE(QJsonDocument(summary).toJson().contains("sdz1"));

    const QJsonObject none = diagnosticsSummary({}, {}, {});
    // Checked before toArray, which returns an empty array for a missing key too: with no volumes
    // the key must still be there.
    EXPECT_TRUE(none.value("external_volumes").isArray());
    EXPECT_TRUE(none.value("external_volumes").toArray().isEmpty());
    EXPECT_EQ(none.value("driver").toString(), QStringLiteral("Standard"));
}

TEST(FeedbackReportTest, CharactersAsPeopleCountThem)
{
    EXPECT_EQ(visibleCharacterCount(QStringLiteral("abc")), 3);
    EXPECT_EQ(visibleCharacterCount(QStringLiteral("無法退出")), 4);
    // Each thumb with its skin tone takes four UTF-16 units, so the string's size is 12 while the
    // count must be 3. The accented letters below take two units each, 6 in all, and also count as
    // 3.
    EXPECT_EQ(visibleCharacterCount(QStringLiteral("👍🏽👍🏽👍🏽")), 3);   // surrogates and modifiers: 3
    EXPECT_EQ(visibleCharacterCount(QStringLiteral("e\u0301e\u0301e\u0301")), 3); // combining accents
}

TEST(FeedbackReportTest, ReportNumberFromReply)
{
    // The number is the start of the id in upper case, at most its first group, and a short id is
    // used as it is, without padding. Whatever yields no string id, be it a numeric id, an empty
    // or unparsable reply, an array or an object without the key, falls back to OK.
    struct Case {
        QByteArray body;
        const char* number;
    } cases[] = {
        {R"({"id": "3f2a9c1e-0b4d-4c55-9e1f-aa00bb11cc22"})", "3F2A9C1E"},
        {R"({"id": "ab"})", "AB"},
        {R"({"id": 42})", "OK"},
        {"", "OK"},
        {"not json", "OK"},
        {R"(["3f2a9c1e"])", "OK"},
        {R"({"other": "x"})", "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        EXPECT_EQ(reportNumberFromReply(c.body), QString::fromUtf8(c.number));
    }
}
