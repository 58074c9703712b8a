/*
 * Tests the quick speed test at two levels: the arithmetic that turns seconds into a figure, and
 * the whole run over fake test files. For demo drives and volumes that cannot be written, the
 * service returns fixed figures without touching a file; otherwise it writes, reads and removes
 * one file at the mount point and times the steps. The fixture installs a new fake for each test,
 * whose call log shows which steps ran and in what order. Delays set on the fake give the bounds
 * for the measured speeds.
 */
#include "platform/fake/FakeSpeedTestFiles.h"
#include "services/diskutility/DiskUtilityService.h"
#include "services/diskutility/SpeedTestFigures.h"
#include "support/PlatformFixture.h"

#include <QCoroTask>
#include <QDateTime>

#include <cmath>
#include <limits>

using namespace std::chrono_literals;

namespace {

TEST(OperationsSpeedFiguresTest, SixteenMegabytesOverTheTimeRoundedAndCapped)
{
    struct Case {
        double seconds;
        double cap;
        double expected;
    };
    // The figure is 16 divided by the seconds, with 0.005 s as the shortest time counted, rounded
    // to one decimal and cut to the cap. So 0.001 s gives 16 / 0.005 = 3200 and not 16000, and
    // zero, negative and NaN times end there too. In the 100.05 row the tenths are 1000.5, which
    // round to 1001 and give 100.1.
    const Case cases[] = {
        {1.0, 3500, 16.0},
        {0.1, 3500, 160.0},
        {0.3, 3500, 53.3},        // 53.333...
        {0.096, 3500, 166.7},     // 166.666...
        {16.0 / 100.05, 3500, 100.1}, // a half goes away from zero
        {0.005, 3500, 3200.0},
        {0.001, 3500, 3200.0},    // never faster than the shortest time allows
        {0.0, 3500, 3200.0},
        {-1.0, 3500, 3200.0},
        {std::numeric_limits<double>::quiet_NaN(), 3500, 3200.0},
        {0.005, 3200, 3200.0},
        {0.01, 1000, 1000.0},     // 1600 cut to the cap
        {1e9, 3500, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(speed_test::megabytesPerSecond(c.seconds, c.cap), c.expected) << c.seconds << " s, cap " << c.cap;
}

class OperationsSpeedTest : public PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        // The test keeps its own pointer to the installed fake, to set delays and failures and to
        // read the log afterwards.
        files = std::make_shared<platform::FakeSpeedTestFiles>();
        platform::SpeedTestFiles::install(files);
    }
    void TearDown() override
    {
        PlatformFixture::TearDown();
    }

    static SpeedTestResult measure(const DiskVolume& volume)
    {
        return QCoro::waitFor(DiskUtilityService::shared().runQuickSpeedTest(volume));
    }

    // The device is the same for all drives here, so differences in the fixed figures come from
    // the id, the state and the demo flag.
    static DiskVolume drive(const QString& id, std::optional<QString> mountPoint, VolumeMountState state, bool demo = false)
    {
        return DiskVolume({.id = id,
                           .bsdName = "sdd1",
                           .name = "Drive",
                           .mountPoint = std::move(mountPoint),
                           .isExternal = true,
                           .mountState = state,
                           .isDemo = demo});
    }

    std::shared_ptr<platform::FakeSpeedTestFiles> files;
};

TEST_F(OperationsSpeedTest, FixedFiguresForDemoAndUnwritableVolumesTouchNothing)
{
    using S = VolumeMountState;
    struct Case {
        DiskVolume volume;
        double read;
        double write;
    };
    // The state matters for demo drives as well: "demo-ntfs-dirty" writes at 116.2 when mounted
    // read-write and at 0 when locked. "demo-exfat-busy" keeps a write figure although it is
    // read-only, while a real read-only volume gets 0.
    const Case cases[] = {
        {drive("demo-ntfs-t7", "/media/a/T7", S::mountedReadWrite, true), 892.4, 814.8},
        {drive("demo-ntfs-dirty", "/media/a/WD", S::mountedReadWrite, true), 128.5, 116.2},
        {drive("demo-ntfs-dirty", "/media/a/WD", S::dirtyLocked, true), 128.5, 0},
        {drive("demo-exfat-busy", "/media/a/SD", S::mountedReadOnly, true), 278.6, 241.0},
        {drive("phys-sdd1-RO", "/media/a/RO", S::mountedReadOnly), 310.0, 0},
        {drive("phys-sdd1-GONE", std::nullopt, S::mountedReadWrite), 310.0, 0},
    };
    for (const auto& c : cases) {
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const SpeedTestResult result = measure(c.volume);
        EXPECT_EQ(result.readMBps, c.read) << c.volume.id().toStdString();
        EXPECT_EQ(result.writeMBps, c.write) << c.volume.id().toStdString();
        EXPECT_GE(result.timestamp, before) << "stamped when the result is made";
    }
    // The log gathers calls across the loop, so this one check covers all rows.
    EXPECT_TRUE(files->calls().isEmpty());
}

TEST_F(OperationsSpeedTest, WritesReadsAndRemovesTheTestFileAtTheRoot)
{
    // 100 ms allows at most 16 / 0.1 = 160 and 50 ms at most 16 / 0.05 = 320. The lower bounds of
    // 40 and 80 leave room for steps that take up to four times as long.
    files->writeDuration = 100ms;
    files->readDuration = 50ms;
    const SpeedTestResult result = measure(drive("phys", "/media/a/Fast", VolumeMountState::mountedReadWrite));

    const QString path = "/media/a/Fast/.brindleaf_speedtest.tmp";
    EXPECT_EQ(files->calls(), QStringList({"write " + path, "read " + path, "remove " + path}));
    EXPECT_TRUE(files->files().isEmpty());
    // Sleeps last at least as long as asked; allow for a slow machine on the other side.
    EXPECT_LE(result.writeMBps, 160.0);
    EXPECT_GT(result.writeMBps, 40.0);
    EXPECT_LE(result.readMBps, 320.0);
    EXPECT_GT(result.readMBps, 80.0);
    EXPECT_EQ(result.writeMBps, std::round(result.writeMBps * 10) / 10) << "one decimal";
}

TEST_F(OperationsSpeedTest, TheBytesWrittenAreSixteenMebibytesOfTheFillByte)
{
    // A file system that keeps what it is given: nothing removes the file here.
    class KeepingFiles final : public platform::SpeedTestFiles {
    public:
        bool writeNewFile(const QString&, const QByteArray& bytes) override
        {
            written = bytes;
            return true;
        }
        // Reports success so that the run counts as a complete measurement.
        bool readBypassingCache(const QString&) override { return true; }
        void removeFile(const QString&) override {}
        QByteArray written;
    };
    auto keeping = std::make_shared<KeepingFiles>();
    platform::SpeedTestFiles::install(keeping);
    measure(drive("phys", "/media/a/Fast", VolumeMountState::mountedReadWrite));
    EXPECT_EQ(keeping->written, QByteArray(16 * 1024 * 1024, 'Z'));
}

TEST_F(OperationsSpeedTest, AnExistingFileOrAFailedWriteGivesTheFixedFiguresAndIsRemoved)
{
    const QString path = "/media/a/Old/.brindleaf_speedtest.tmp";
    // A file already at the path makes the write fail. The read is then skipped, but the removal
    // still happens, so the leftover does not block a later run.
    files->putFile(path, "left from an earlier run");
    SpeedTestResult result = measure(drive("phys", "/media/a/Old", VolumeMountState::mountedReadWrite));
    EXPECT_EQ(result.readMBps, 240.0);
    EXPECT_EQ(result.writeMBps, 0);
    EXPECT_EQ(files->calls(), QStringList({"write " + path, "remove " + path}));
    EXPECT_TRUE(files->files().isEmpty());

    files->failWrites = true;
    result = measure(drive("phys", "/media/a/Full", VolumeMountState::mountedReadWrite));
    EXPECT_EQ(result.readMBps, 240.0);
    EXPECT_EQ(result.writeMBps, 0);
    // The log still holds the calls of the first run, so just the last entry is compared.
    EXPECT_EQ(files->calls().last(), "remove /media/a/Full/.brindleaf_speedtest.tmp");
}

TEST_F(OperationsSpeedTest, AnInstantDriveIsCappedNotInfinite)
{
    // No delays are set, so both steps may take almost no time; the shortest counted time of 0.005
    // s keeps the figures finite.
    const SpeedTestResult result = measure(drive("phys", "/media/a/Ram", VolumeMountState::mountedReadWrite));
    EXPECT_LE(result.writeMBps, 3200.0);
    EXPECT_LE(result.readMBps, 3500.0);
    EXPECT_GT(result.readMBps, 0);
}

} // namespace
