/*
 * Runs the NTFS driver service on the described machine and checks results, errors and the exact
 * commands. A read/write mount runs one script through sudo, then watches the mount table until
 * the volume is writable. When the script fails, the alert is cancelled or the volume stays
 * read-only, the driver hands the volume back with a plain disk utility mount and returns an
 * error. The read-only switch uses the disk utility alone, without sudo.
 */
#include "support/QStringPrinting.h"
#include "NTFSDriverFixture.h"

#include "core/settings/SettingsKeys.h"
#include "services/ntfs/NTFSDriverService.h"
#include "services/ntfs/NTFSMountScript.h"

#include <QCoroTask>

#include <gtest/gtest.h>

namespace {

// A volume the driver may act on: external, NTFS and currently read-only. Its bsdName sdb1 is what
// turns into /dev/sdb1 in the commands. Pass std::nullopt for a volume without a mount point.
DiskVolume externalNTFS(std::optional<QString> mountPoint = QStringLiteral("/media/tester/Backup"))
{
    return DiskVolume({.id = QStringLiteral("vol"), .bsdName = QStringLiteral("sdb1"), .name = QStringLiteral("Backup"),
                       .fileSystem = FileSystemFormat::ntfs, .mountPoint = std::move(mountPoint), .isExternal = true,
                       .mountState = VolumeMountState::mountedReadOnly});
}

// Tells the privileged script from the disk utility calls, so a handler can answer the two
// differently.
bool isSudo(const platform::ProcessRequest& r)
{
    return r.program == QLatin1String("/usr/bin/sudo");
}

} // namespace

using NTFSDriver = NTFSDriverFixture;

TEST_F(NTFSDriver, WithoutTheEngineNothingRuns)
{
    // With no executable present the engine lookup fails first, before any command is run or any
    // password is asked for.
    environment->setExecutables({});
    const auto result = QCoro::waitFor(NTFSDriverService::shared().mountReadWrite(externalNTFS(), DistributionTrack::direct));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, 404);
    EXPECT_EQ(result.error().message, QStringLiteral("Built-in ntfs-3g read/write engine not found"));
    EXPECT_TRUE(runner->requests().isEmpty());
    EXPECT_TRUE(prompt->shown().isEmpty());
}

TEST_F(NTFSDriver, ASuccessfulScriptEndsWhenTheMountIsWritable)
{
    // The script "mounts" the volume read/write: from then on the table lists it so.
    runner->setHandler([this](const platform::ProcessRequest& r) {
        // The table changes while the script runs and not before, so the driver can only see a
        // writable mount as an effect of its own command.
        if (isSudo(r))
            addMount(QStringLiteral("/dev/sdb1"), QStringLiteral("/media/tester/Backup"), false);
        return platform::RecordingProcessRunner::exited(0);
    });
    const auto result = QCoro::waitFor(NTFSDriverService::shared().mountReadWrite(externalNTFS(), DistributionTrack::appStore));
    ASSERT_TRUE(result) << result.error().localizedDescription().toStdString();
    EXPECT_EQ(result.value(), QStringLiteral("/media/tester/Backup"));

    const auto requests = runner->requests();
    ASSERT_EQ(requests.size(), 1); // no give-back
    const auto target = ntfsMountTarget(externalNTFS(), QStringLiteral("/media/tester"));
    // Built with the same function the driver uses, so this checks the values the driver puts in
    // (paths, device, ids, label), not the wording of the script.
    const QString script = buildNTFSMountScript({.tools = *tools,
                                                 .ntfs3gPath = QStringLiteral("/usr/bin/ntfs-3g"),
                                                 .ntfsfixPath = QStringLiteral("/usr/bin/ntfsfix"),
                                                 .device = QStringLiteral("/dev/sdb1"),
                                                 .mountPoint = QStringLiteral("/media/tester/Backup"),
                                                 .options = ntfsMountOptions(1000, 1000, target.volumeLabel),
                                                 .uid = 1000,
                                                 .gid = 1000});
    EXPECT_EQ(requests[0].arguments.last(), script);
    // The password goes in through standard input, ended by a newline as sudo expects when it
    // reads from there. Command arguments can be seen by other processes.
    EXPECT_EQ(requests[0].standardInput, QByteArray("pw\n"));
    EXPECT_FALSE(requests[0].arguments.join(QLatin1Char(' ')).contains(QLatin1String("pw\n")));
}

TEST_F(NTFSDriver, AVolumeWithoutMountPointGoesUnderTheVolumesFolder)
{
    runner->setHandler([this](const platform::ProcessRequest& r) {
        if (isSudo(r))
            addMount(QStringLiteral("/dev/sdb1"), QStringLiteral("/media/tester/Backup"), false);
        return platform::RecordingProcessRunner::exited(0);
    });
    const auto result = QCoro::waitFor(NTFSDriverService::shared().repairDirtyBitAndMount(externalNTFS(std::nullopt), DistributionTrack::direct));
    ASSERT_TRUE(result);
    EXPECT_EQ(result.value(), QStringLiteral("/media/tester/Backup"));
    // The folder comes from the volumes folder plus the volume's name, and the script creates it
    // before mounting.
    EXPECT_TRUE(runner->requests()[0].arguments.last().contains(QLatin1String("/usr/bin/mkdir -p '/media/tester/Backup'")));
}

TEST_F(NTFSDriver, AFailedScriptGivesTheVolumeBackAndExplainsWhy)
{
    struct Case {
        const char* what;
        QByteArray sudoOutput;
        QVariant storedLanguage;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"wrong password", "Sorry, try again.\n", QStringLiteral("en"), 1, "Please verify your Mac login password."},
        {"no permission", "mkdir: cannot create directory: Operation not permitted\n", QStringLiteral("en"), 403,
         "Please enable Brindleaf in System Settings > Privacy & Security > Full Disk Access and restart Brindleaf."},
        {"wrong password, Chinese", "", QStringLiteral("zh-Hant"), 1, "請確認輸入的 Mac 登入密碼正確。"},
    };
    for (const auto& c : cases) {
        // The stored language decides the language of the error message, so each case starts with
        // its own settings.
        installPlatform({{QString::fromLatin1(SettingsKeys::language), c.storedLanguage}});
        // Together with the new reply below, this makes every case go through the alert again
        // instead of depending on the one before.
        DiskUtilityService::shared().clearCachedSessionPasswordForTesting();
        prompt->setReplies({QStringLiteral("pw")});
        // A new runner per case starts with an empty record, so the line count below covers this
        // case alone. Its handler borrows c by reference and must not be called after this round.
        auto fresh = std::make_shared<platform::RecordingProcessRunner>([&](const platform::ProcessRequest& r) {
            return isSudo(r) ? platform::RecordingProcessRunner::exited(1, c.sudoOutput) : platform::RecordingProcessRunner::exited(0);
        });
        platform::ProcessRunner::install(fresh);

        const auto result = QCoro::waitFor(NTFSDriverService::shared().mountReadWrite(externalNTFS(), DistributionTrack::direct));
        ASSERT_FALSE(result) << c.what;
        EXPECT_EQ(result.error().domain, QStringLiteral("Brindleaf.NTFSDriver"));
        EXPECT_EQ(result.error().code, c.code) << c.what;
        EXPECT_EQ(result.error().message, QString::fromUtf8(c.message)) << c.what;
        const auto lines = fresh->commandLines();
        // The first line is the sudo script, the second the give-back, which has to happen
        // whichever error is reported.
        ASSERT_EQ(lines.size(), 2) << c.what;
        EXPECT_EQ(lines[1], QStringLiteral("/opt/brindleaf/bin/brindleaf-diskutil mount /dev/sdb1")) << c.what;
    }
}

TEST_F(NTFSDriver, CancelledPasswordAlertIsAFailureToo)
{
    // An empty reply stands for a cancelled alert. No sudo command is recorded then, but the
    // volume is still given back.
    prompt->setReplies({std::nullopt});
    const auto result = QCoro::waitFor(NTFSDriverService::shared().mountReadWrite(externalNTFS(), DistributionTrack::direct));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, 1);
    EXPECT_EQ(runner->commandLines(), QStringList{QStringLiteral("/opt/brindleaf/bin/brindleaf-diskutil mount /dev/sdb1")});
}

TEST_F(NTFSDriver, AMountThatNeverBecomesWritableIsGivenBackAfterTheChecks)
{
    // The script "succeeds" but the volume stays read-only.
    addMount(QStringLiteral("/dev/sdb1"), QStringLiteral("/media/tester/Backup"), true);
    // A steady clock is not moved by changes to the system time. This test really waits, about
    // four seconds.
    const auto started = std::chrono::steady_clock::now();
    const auto result = QCoro::waitFor(NTFSDriverService::shared().mountReadWrite(externalNTFS(), DistributionTrack::direct));
    const auto waited = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, 1);
    // Sixteen pauses of 250 ms; Qt's coarse timers may each fire up to 5 % early.
    EXPECT_GE(waited, std::chrono::milliseconds(16 * 250 * 95 / 100));
    EXPECT_EQ(runner->commandLines().last(), QStringLiteral("/opt/brindleaf/bin/brindleaf-diskutil mount /dev/sdb1"));
}

TEST_F(NTFSDriver, ReadOnlySwitchRunsTheUnmountsThenTheReadOnlyMount)
{
    // The current mount point ends in "Backup 1" on purpose, so that returning it unchanged would
    // be noticed.
    const auto ok = QCoro::waitFor(NTFSDriverService::shared().mountReadOnly(externalNTFS(QStringLiteral("/media/tester/Backup 1"))));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok.value(), QStringLiteral("/media/tester/Backup")); // always the folder + name
    EXPECT_EQ(runner->commandLines(), (QStringList{
                                          "/opt/brindleaf/bin/brindleaf-diskutil unmount /dev/sdb1",
                                          "/opt/brindleaf/bin/brindleaf-diskutil mount readOnly /dev/sdb1",
                                      }));

    // A failed last step is the error.
    auto failing = std::make_shared<platform::RecordingProcessRunner>([](const platform::ProcessRequest& r) {
        // Only the mount has "readOnly" among its arguments, so the unmount succeeds and the 5 can
        // come from the last step alone.
        return platform::RecordingProcessRunner::exited(r.arguments.contains(QStringLiteral("readOnly")) ? 5 : 0);
    });
    platform::ProcessRunner::install(failing);
    const auto failed = QCoro::waitFor(NTFSDriverService::shared().mountReadOnly(externalNTFS(std::nullopt)));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), (ServiceError{QStringLiteral("Brindleaf.NTFSDriver"), 5, std::nullopt}));
    // Both steps run even for a volume without a mount point, and no give-back follows the failed
    // mount.
    EXPECT_EQ(failing->commandLines().size(), 2);

    // A disk utility that cannot start is -1.
    platform::ProcessRunner::install(std::make_shared<platform::RecordingProcessRunner>(
        [](const platform::ProcessRequest&) { return platform::ProcessResult{}; }));
    EXPECT_EQ(QCoro::waitFor(NTFSDriverService::shared().mountReadOnly(externalNTFS())).error().code, -1);
}
