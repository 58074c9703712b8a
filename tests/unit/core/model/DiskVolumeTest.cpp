/*
 * Checks the volume model and the small value types beside it: size clamping, mount state, icons,
 * equality, size texts, raw enum texts and JSON coding. Most volume tests start from makeVolume,
 * then assign public fields directly to reach the state they need. That works because clamping
 * belongs to construction, while derived answers such as isMounted are computed from the current
 * fields. The formatting tests use PlatformFixture because their texts depend on the stored
 * language.
 */
#include "core/model/DiskVolume.h"
#include "core/text/ByteCountFormatter.h"
#include "support/PlatformFixture.h"

#include <QJsonDocument>

namespace {

// The fields assigned here overwrite whatever the caller put in extra, so extra is only useful for
// fields not named below, such as the connection bus.
DiskVolume makeVolume(qint64 total, qint64 free, DiskVolume::Fields extra = {})
{
    extra.id = QStringLiteral("phys-sdb1-USB");
    extra.bsdName = QStringLiteral("sdb1");
    extra.name = QStringLiteral("USB");
    extra.fileSystem = FileSystemFormat::exfat;
    extra.mountPoint = QStringLiteral("/media/u/USB");
    extra.totalBytes = total;
    extra.freeBytes = free;
    extra.isExternal = true;
    extra.mountState = VolumeMountState::mountedReadWrite;
    return DiskVolume(extra);
}

} // namespace

TEST(DiskVolume, InitialiserClampsSizesInOrder)
{
    // The total is raised to at least 1, then free is limited to the range from 0 to that stored
    // total. For {-10, 5} the total becomes 1, which in turn cuts free from 5 to 1.
    struct Case { qint64 total, free, storedTotal, storedFree; };
    const Case cases[] = {
        {0, 0, 1, 0},
        {-10, 5, 1, 1},     // free is clamped against the already-clamped total
        {100, -5, 100, 0},
        {100, 250, 100, 100},
        {100, 40, 100, 40},
    };
    for (const auto& c : cases) {
        const auto v = makeVolume(c.total, c.free);
        EXPECT_EQ(v.totalBytes, c.storedTotal) << c.total << "/" << c.free;
        EXPECT_EQ(v.freeBytes, c.storedFree) << c.total << "/" << c.free;
    }
}

TEST(DiskVolume, UsedPercentageStaysAFractionAfterLaterChanges)
{
    auto v = makeVolume(1000, 0);
    EXPECT_DOUBLE_EQ(v.usedPercentage(), 1.0);
    // Free now exceeds the total, and the plain difference would be -4000; usedBytes has to stop
    // at 0 so that the fraction cannot go negative.
    v.freeBytes = 5000; // later assignments are not clamped
    EXPECT_EQ(v.usedBytes(), 0);
    EXPECT_DOUBLE_EQ(v.usedPercentage(), 0.0);
    // A total of 0 would make the fraction 0 divided by 0, so the method must answer 0.0 without
    // dividing.
    v.totalBytes = 0;
    EXPECT_DOUBLE_EQ(v.usedPercentage(), 0.0);
    // Back in range, the used part is 1000 - 250 = 750, which gives 0.75.
    v.totalBytes = 1000;
    v.freeBytes = 250;
    EXPECT_DOUBLE_EQ(v.usedPercentage(), 0.75);
}

TEST(DiskVolume, MountedAndWritableFollowStateAndMountPoint)
{
    // Mounted needs both a mount point and a state other than unmounted; neither is enough alone.
    // Writable needs the read-write state on top, so a dirty volume with a mount point is mounted
    // but not writable.
    struct Case { VolumeMountState state; bool hasMountPoint, mounted, writable; };
    const Case cases[] = {
        {VolumeMountState::mountedReadWrite, true, true, true},
        {VolumeMountState::mountedReadOnly, false, false, false},
        {VolumeMountState::dirtyLocked, false, false, false},
        {VolumeMountState::dirtyLocked, true, true, false},
        {VolumeMountState::unmounted, true, false, false},
    };
    for (const auto& c : cases) {
        auto v = makeVolume(10, 5);
        v.mountState = c.state;
        if (!c.hasMountPoint)
            v.mountPoint.reset();
        EXPECT_EQ(v.isMounted(), c.mounted) << rawValue(c.state).toStdString();
        EXPECT_EQ(v.isWritable(), c.writable) << rawValue(c.state).toStdString();
    }
}

TEST(DiskVolume, IconFollowsKindThenBus)
{
    // The checks have a priority. A network share wins even when marked external, a volume that is
    // not external gets the internal icon even on an SD reader, and only then does the bus text
    // count. "built-in sd slot" shows that its case is ignored.
    struct Case { bool network, external; const char* bus; const char* icon; };
    const Case cases[] = {
        {true, true, "SMB", "externaldrive.connected.to.line.below.fill"},
        {false, false, "SD Card Reader", "internaldrive.fill"},
        {false, true, "Thunderbolt SDXC Reader", "sdcard.fill"},
        {false, true, "built-in sd slot", "sdcard.fill"},
        {false, true, "USB / Thunderbolt", "externaldrive.fill"},
    };
    for (const auto& c : cases) {
        auto v = makeVolume(10, 5);
        v.isNetworkShare = c.network;
        v.isExternal = c.external;
        v.connectionBus = QString::fromUtf8(c.bus);
        EXPECT_EQ(v.iconSystemName(), QLatin1String(c.icon)) << c.bus;
    }
}

TEST(DiskVolume, EqualityComparesEveryField)
{
    const auto a = makeVolume(100, 50);
    auto b = a;
    EXPECT_EQ(a, b);
    // The id stays the same here, so equality based on identity alone would fail.
    b.ghostFilesCount = 1;
    EXPECT_NE(a, b);

    DiskVolume::Fields defaults{.id = QStringLiteral("x")};
    EXPECT_EQ(DiskVolume(defaults).connectionBus, QStringLiteral("USB 3.2"));
}

class DiskVolumeFormatting : public PlatformFixture {};

TEST_F(DiskVolumeFormatting, GhostBytesNeverShowLessThanOneBlock)
{
    // Sizes of 0 and 4096 give the same text, and 4097 is the first value that goes to the
    // formatter unchanged.
    auto v = makeVolume(10, 5);
    v.ghostFilesBytes = 0;
    const auto zero = v.formattedGhostBytes();
    v.ghostFilesBytes = 4096;
    EXPECT_EQ(v.formattedGhostBytes(), zero);
    EXPECT_EQ(zero, QStringLiteral("4 KB"));
    v.ghostFilesBytes = 4097;
    EXPECT_EQ(v.formattedGhostBytes(), formatFileByteCount(4097, AppLanguage::english));
}

TEST_F(DiskVolumeFormatting, SizesFollowTheStoredLanguage)
{
    // Units are decimal: 64,000,000,000 bytes are 64 GB, and used is 64 - 16 = 48 GB.
    const auto v = makeVolume(64'000'000'000, 16'000'000'000);
    EXPECT_EQ(v.formattedTotal(), QStringLiteral("64 GB"));
    EXPECT_EQ(v.formattedUsed(), QStringLiteral("48 GB"));
    EXPECT_EQ(v.formattedFree(), QStringLiteral("16 GB"));
    // Swapping the platform changes the stored language without touching any volume. A volume that
    // is entirely free then has 0 bytes used, which is spelled as a word in Chinese.
    installPlatform({{QStringLiteral("bf.language"), QStringLiteral("zh-Hant")}});
    const auto empty = makeVolume(10, 10);
    EXPECT_EQ(empty.formattedUsed(), QStringLiteral("零 KB"));
}

TEST(RawValues, ParseOnlyTheExactText)
{
    // The raw text need not match the enumerator: other is written "Unknown", which is why "Other"
    // is refused below.
    EXPECT_EQ(fileSystemFormatFromRawValue(QStringLiteral("NTFS")), FileSystemFormat::ntfs);
    EXPECT_EQ(fileSystemFormatFromRawValue(QStringLiteral("Unknown")), FileSystemFormat::other);
    EXPECT_EQ(fileSystemFormatFromRawValue(QStringLiteral("Mac OS Extended")), FileSystemFormat::hfsPlus);
    for (const char* wrong : {"ntfs", "Ntfs", "", "exfat", "Other"})
        EXPECT_FALSE(fileSystemFormatFromRawValue(QLatin1String(wrong))) << wrong;
    // Walking the whole list catches a format whose text can be written but not read back.
    for (auto f : allFileSystemFormats)
        EXPECT_EQ(fileSystemFormatFromRawValue(rawValue(f)), f);

    EXPECT_EQ(volumeMountStateFromRawValue(QStringLiteral("dirty")), VolumeMountState::dirtyLocked);
    EXPECT_FALSE(volumeMountStateFromRawValue(QStringLiteral("RW")));
    EXPECT_EQ(notchMountPromptModeFromRawValue(QStringLiteral("all_external")), NotchMountPromptMode::allExternal);
    EXPECT_FALSE(notchMountPromptModeFromRawValue(QString()));

    // Counting across all formats also notices one that is wrongly classed as a network protocol,
    // which checking single values could miss.
    int network = 0;
    for (auto f : allFileSystemFormats)
        network += isNetworkProtocol(f) ? 1 : 0;
    EXPECT_EQ(network, 4);
    EXPECT_TRUE(isNetworkProtocol(FileSystemFormat::webdav));
    EXPECT_FALSE(isNetworkProtocol(FileSystemFormat::other));
}

TEST(BlockingProcessInfo, MissingAndEmptyBundleDifferAndSurviveCoding)
{
    // nullopt leaves the key out of the JSON, while an empty string writes it. The null QString
    // used here may come back as an empty one, and QString compares those two as equal.
    const BlockingProcessInfo without{42, QStringLiteral("vim"), QStringLiteral("/media/u/USB/a.txt"), std::nullopt};
    const BlockingProcessInfo empty{42, QStringLiteral("vim"), QStringLiteral("/media/u/USB/a.txt"), QString()};
    EXPECT_NE(without, empty);
    EXPECT_FALSE(without.toJson().contains(QStringLiteral("bundleIdentifier")));
    EXPECT_EQ(BlockingProcessInfo::fromJson(without.toJson()), without);
    EXPECT_EQ(BlockingProcessInfo::fromJson(empty.toJson()), empty);
    // A pid of the wrong type makes parsing yield no value instead of a process with a made-up
    // pid.
    EXPECT_FALSE(BlockingProcessInfo::fromJson(QJsonObject{{QStringLiteral("pid"), QStringLiteral("x")}}));
}

TEST(SpeedTestResult, RoundTripsAndMarksReadOnlyMeasurements)
{
    // The time ends in 123 milliseconds, so a timestamp stored only to the second would fail the
    // round trip.
    const SpeedTestResult r{123.4, 56.7, QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC)};
    const auto json = r.toJson();
    EXPECT_TRUE(json.contains(QStringLiteral("readMBps")));
    EXPECT_TRUE(json.contains(QStringLiteral("writeMBps")));
    EXPECT_TRUE(json.contains(QStringLiteral("timestamp")));
    EXPECT_EQ(SpeedTestResult::fromJson(json), r);
    // Zero and negative write speeds both mean that nothing was written, while 0.1 already counts
    // as a real write.
    for (double write : {0.0, -1.0})
        EXPECT_TRUE((SpeedTestResult{10, write, {}}.isReadOnlyMeasurement()));
    EXPECT_FALSE((SpeedTestResult{10, 0.1, {}}.isReadOnlyMeasurement()));
}
