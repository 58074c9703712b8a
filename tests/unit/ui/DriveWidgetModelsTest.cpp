/*
 * Feeds hand-built volumes and numbers to the functions behind the drive widgets and compares the
 * returned models, with no widget created. The badge gets its colour and text from mount state,
 * format and language, the storage bar its gradient and fill width from the used fraction, and the
 * icon its symbol and the path to probe from the kind of volume. Tests start from one external,
 * mounted volume and alter only the field that matters.
 */
#include "ui/DriveWidgetModels.h"
#include "ui/SystemSymbol.h"

#include <gtest/gtest.h>

namespace {

// The mount point is filled in whatever the state, so a test that needs a volume without one must
// reset it itself.
DiskVolume volume(VolumeMountState state, FileSystemFormat fs = FileSystemFormat::ntfs)
{
    return DiskVolume({.id = QStringLiteral("phys-sdb1-STICK"),
                       .bsdName = QStringLiteral("sdb1"),
                       .name = QStringLiteral("STICK"),
                       .fileSystem = fs,
                       .mountPoint = QStringLiteral("/media/user/STICK"),
                       .isExternal = true,
                       .mountState = state});
}

} // namespace

TEST(StatusBadgeModelTest, ColourAndTextFollowTheMountStateInBothLanguages)
{
    // The text joins the format name and the state with a middle dot. The format name reads the
    // same in both languages here; only the state is translated.
    const struct {
        VolumeMountState state;
        FileSystemFormat fs;
        AppLanguage language;
        UiTint tint;
        const char* text;
    } cases[] = {
        {VolumeMountState::mountedReadWrite, FileSystemFormat::ntfs, AppLanguage::english, UiTint::green, "NTFS · Read & Write"},
        {VolumeMountState::mountedReadOnly, FileSystemFormat::ntfs, AppLanguage::english, UiTint::orange, "NTFS · Read-Only"},
        {VolumeMountState::dirtyLocked, FileSystemFormat::ntfs, AppLanguage::english, UiTint::red, "NTFS · Locked by Windows"},
        // Unmounted is the secondary text colour, not the gray of the sidebar's dot.
        {VolumeMountState::unmounted, FileSystemFormat::exfat, AppLanguage::english, UiTint::secondary, "exFAT · Unmounted"},
        {VolumeMountState::unmounted, FileSystemFormat::exfat, AppLanguage::zhHant, UiTint::secondary, "exFAT · 已安全卸載"},
        {VolumeMountState::mountedReadOnly, FileSystemFormat::hfsPlus, AppLanguage::zhHant, UiTint::orange, "Mac OS Extended · 唯讀模式"},
    };
    for (const auto& c : cases) {
        const StatusBadgeModel model = statusBadgeModel(volume(c.state, c.fs), L10n{c.language});
        EXPECT_EQ(model.tint, c.tint) << c.text;
        EXPECT_EQ(model.text, QString::fromUtf8(c.text));
    }
    // The same unmounted state gives gray here and secondary in the badge, so the two colour
    // mappings can't be merged. Dirty is red in both.
    EXPECT_EQ(mountStateTint(VolumeMountState::unmounted), UiTint::gray);
    EXPECT_EQ(mountStateTint(VolumeMountState::dirtyLocked), UiTint::red);
}

TEST(StorageBarModelTest, GradientThresholdAndMinimumFill)
{
    // The limit is exclusive: 0.88 stays normal and 0.8801 is nearly full. A dirty volume is
    // checked at 0.1 and 0.95 to cover both sides of that limit.
    const struct {
        double used;
        bool dirty;
        StorageBarGradient gradient;
    } cases[] = {
        {0.88, false, StorageBarGradient::normal}, // 0.88 itself is not nearly full
        {0.8801, false, StorageBarGradient::nearlyFull},
        {1.0, false, StorageBarGradient::nearlyFull},
        {0.1, true, StorageBarGradient::dirtyLocked}, // the flag wins whatever the fraction
        {0.95, true, StorageBarGradient::dirtyLocked},
        {0.0, false, StorageBarGradient::normal},
    };
    for (const auto& c : cases)
        EXPECT_EQ(storageBarModel(c.used, c.dirty).gradient, c.gradient) << c.used << " " << c.dirty;

    // The width is the fraction of the total, but not below the third argument: 0 of 300 gives 10,
    // while 0.5 of 300 gives 150, well above the minimum of 7.
    EXPECT_DOUBLE_EQ(storageFillWidth(0, 300, 10), 10); // an empty volume still shows a dot
    EXPECT_DOUBLE_EQ(storageFillWidth(1, 300, 10), 300);
    EXPECT_DOUBLE_EQ(storageFillWidth(0.5, 300, 7), 150);
}

TEST(DriveIconModelTest, SymbolAndProbeByKindOfVolume)
{
    DiskVolume drive = volume(VolumeMountState::mountedReadWrite);
    DriveIconModel model = driveIconModel(drive);
    EXPECT_EQ(model.symbolName, QStringLiteral("externaldrive.fill"));
    EXPECT_EQ(model.pathToProbe, QStringLiteral("/media/user/STICK"));

    // A word inside the bus text is enough, and the card reader wins although Thunderbolt is named
    // first.
    drive.connectionBus = QStringLiteral("Thunderbolt sdxc Reader");
    EXPECT_EQ(driveIconModel(drive).symbolName, QStringLiteral("sdcard.fill"));

    // The copy keeps its mount point, so the flag alone must suppress the probe. The unmounted
    // volume below has no flag and reaches the same result through its missing mount point.
    DiskVolume demo = drive;
    demo.isDemo = true; // demo volumes are never looked up on disk
    EXPECT_FALSE(driveIconModel(demo).pathToProbe);

    DiskVolume unmounted = volume(VolumeMountState::unmounted);
    unmounted.mountPoint.reset();
    EXPECT_FALSE(driveIconModel(unmounted).pathToProbe);

    DiskVolume share = volume(VolumeMountState::mountedReadWrite, FileSystemFormat::smb);
    share.isNetworkShare = true;
    EXPECT_EQ(driveIconModel(share).symbolName, QStringLiteral("externaldrive.connected.to.line.below.fill"));

    // The format is other, so the internal symbol has to come from isExternal and not from the
    // file system.
    DiskVolume internal = volume(VolumeMountState::mountedReadWrite, FileSystemFormat::other);
    internal.isExternal = false;
    EXPECT_EQ(driveIconModel(internal).symbolName, QStringLiteral("internaldrive.fill"));

    // A symbol picked by the model but lacking a painted glyph would leave the icon to a fallback.
    // By now drive carries the card reader bus, so the card symbol is covered too.
    for (const DiskVolume& v : {drive, share, internal, unmounted})
        EXPECT_TRUE(SystemSymbol::hasPaintedGlyph(driveIconModel(v).symbolName));
}
