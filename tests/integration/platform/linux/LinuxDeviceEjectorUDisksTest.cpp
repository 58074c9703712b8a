/*
 * Checks the application's ejector against UDisks2 by running this test program a second time as a
 * chosen user. The parent hands the mount path to the child through an environment variable, and
 * the child ejects it before any test starts, prints one marked line and exits. The parent picks
 * that line out of the child's output, then looks at the mounts and the loop device itself, so a
 * wrong answer from the child does not pass for a real eject.
 */
#include "integration/tools/diskutil/UDisksDesktopFixture.h"

#include "platform/linux/LinuxDeviceEjector.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// The test program starts itself again inside the private stack's namespace, as the user
// the application would run as; this variable makes that copy eject the mount it names
// with the application's own ejector, print its answer and exit.
constexpr char kChildVariable[] = "BRINDLEAF_EJECTOR_CHILD_MOUNT";
// The child's output also carries its log, so the parent finds the answer by this prefix:
// "ejector-answer: refused" leaves "refused" after the 16 characters, which reads as false.
constexpr char kAnswerMarker[] = "ejector-answer: ";

class EjectorChildMode final : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(kChildVariable))
            return;
        platform::LinuxDeviceEjector ejector;
        const bool ejected = ejector.unmountAndEjectDevice(qEnvironmentVariable(kChildVariable));
        std::printf("%s%s\n", kAnswerMarker, ejected ? "ejected" : "refused");
        // _exit flushes no stdio buffers, so without this the answer could be lost when stdout is
        // not a terminal. Leaving here also keeps the child from running the tests and starting
        // children of its own.
        std::fflush(stdout);
        ::_exit(0);
    }
};

// Registered during static initialisation, before the tests run; googletest owns the object and
// deletes it.
[[maybe_unused]] ::testing::Environment* const kChildMode = ::testing::AddGlobalTestEnvironment(new EjectorChildMode);

class LinuxDeviceEjectorWithUDisks : public UDisksDesktopFixture {
protected:
    // The application's eject of the volume at mountPath, run as user; nothing when the
    // child did not answer. *log gets the child's log of the road it took.
    static std::optional<bool> ejectAs(const UDisksTestBus& bus, const QString& user, const QString& mountPath,
                                       QString* log = nullptr)
    {
        // The filter must match at least one test, because googletest sets up global environments
        // only when there is something to run.
        const auto run = bus.runAs(user, QStringLiteral("/usr/bin/env"),
                                   {QLatin1String(kChildVariable) + QLatin1Char('=') + mountPath,
                                    QStringLiteral("QT_QPA_PLATFORM=offscreen"),
                                    QStringLiteral("QT_LOGGING_RULES=brindleaf.platform.udisks.info=true"),
                                    QCoreApplication::applicationFilePath(),
                                    QStringLiteral("--gtest_filter=LinuxDeviceEjectorWithUDisks.*")});
        if (log)
            *log = run.output;
        for (const QString& line : run.output.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String(kAnswerMarker)))
                return line.mid(qstrlen(kAnswerMarker)) == QLatin1String("ejected");
        // An empty result equals neither true nor false, so the caller's comparison fails as well.
        ADD_FAILURE() << "the child gave no answer: " << run.output.toStdString();
        return std::nullopt;
    }
};

} // namespace

TEST_F(LinuxDeviceEjectorWithUDisks, EjectsEachFileSystemOfTheDesktopUserAndDetachesTheLoopDevice)
{
    UDISKS_TEST_BUS_OR_SKIP(bus);
    const std::pair<LoopVolume::Kind, const char*> kinds[] = {
        {LoopVolume::Kind::exfat, "BLF EXFAT"}, {LoopVolume::Kind::fat32, "BLF FAT"}, {LoopVolume::Kind::ntfs, "BLF NTFS"}};
    for (const auto& [kind, label] : kinds) {
        SCOPED_TRACE(label);
        auto* volume = makeVolume(*bus, kind, QLatin1String(label));
        ASSERT_TRUE(volume);
        const auto mounted = diskutilAs(*bus, allowed(), {"mount", volume->devicePath()});
        ASSERT_EQ(mounted.exitStatus, 0) << mounted.output.toStdString();

        QString log;
        EXPECT_EQ(ejectAs(*bus, allowed(), mounted.output, &log), true);
        EXPECT_TRUE(bus->mountPointsOf(volume->devicePath()).isEmpty());
        EXPECT_FALSE(volume->isAttached());
        EXPECT_TRUE(log.contains("detached the loop device of")) << "UDisks2 did it: " << log.toStdString();
    }
}

TEST_F(LinuxDeviceEjectorWithUDisks, AVolumeInUseOrAUserThePolicyRefusesKeepsTheVolume)
{
    UDISKS_TEST_BUS_OR_SKIP(bus);
    auto* volume = makeVolume(*bus, LoopVolume::Kind::exfat, QStringLiteral("BLF KEEP"));
    ASSERT_TRUE(volume);
    const auto mounted = diskutilAs(*bus, allowed(), {"mount", volume->devicePath()});
    ASSERT_EQ(mounted.exitStatus, 0) << mounted.output.toStdString();

    {
        // The holder's scope ends before the second attempt, which tests the other user's refusal
        // separately from a busy volume.
        Holder holder(*bus, allowed(), mounted.output);
        ASSERT_TRUE(holder.isHolding());
        EXPECT_EQ(ejectAs(*bus, allowed(), mounted.output), false);
        EXPECT_TRUE(bus->mountAt(mounted.output)) << "never a lazy unmount";
        EXPECT_TRUE(volume->isAttached());
    }

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(ejectAs(*bus, other(), mounted.output), false);
    EXPECT_LT(clock.elapsed(), 15000) << "a refusal does not wait for a password";
    EXPECT_TRUE(bus->mountAt(mounted.output));
    EXPECT_TRUE(volume->isAttached());
}
