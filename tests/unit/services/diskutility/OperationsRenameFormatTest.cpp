/*
 * Drives renaming and formatting through the shared DiskUtilityService over a fake block topology,
 * engine environment and process runner. Each call is awaited to its end, then the tests compare
 * the returned result with the exact requests the runner recorded. The runner answers sudo through
 * the administrator fixture and other programs with diskutilStatus. useRunner starts a new
 * recording, so a test calls it again before it counts the requests of its next step. The last
 * test does without the fixture and runs the generated NTFS command in a shell, with scripts that
 * log their arguments.
 */
#include "AdminRunnerFixture.h"

#include "platform/fake/FakeBlockTopology.h"
#include "platform/fake/FakeEngineEnvironment.h"
#include "services/diskutility/DiskUtilityErrors.h"
#include "services/diskutility/NTFSFormatCommand.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using platform::ProcessRequest;
using platform::ProcessResult;

namespace {

// The fixture tests compare these paths as text; mkntfs counts as present once setExecutables
// lists its path.
const QString kDiskutil = QStringLiteral("/opt/brindleaf/bin/brindleaf-diskutil");
const QString kMkntfs = QStringLiteral("/usr/sbin/mkntfs");

// The disk-utility operations over a fake machine: sdd1 is a USB stick, nvme0n1p2 the system.
// The disk utility answers with `diskutilStatus`; sudo behaves as the administrator fixture's.
class OperationsServiceTest : public AdminRunnerFixture {
protected:
    // The base fixture goes first because the next lines build on inherited state such as `tools`.
    void SetUp() override
    {
        AdminRunnerFixture::SetUp();
        tools->diskutil = kDiskutil;
        // Just nvme0n1p2 is a system device. sdd1 belongs to another whole disk, so it stays a
        // valid target while the same calls on nvme0n1p2 are refused.
        platform::BlockTopologySource::install(std::make_shared<platform::FakeBlockTopologySource>(platform::BlockTopology{
            .devices = {{.kernelName = "nvme0n1", .wholeDisk = "nvme0n1"},
                        {.kernelName = "nvme0n1p2", .wholeDisk = "nvme0n1"},
                        {.kernelName = "sdd", .wholeDisk = "sdd"},
                        {.kernelName = "sdd1", .wholeDisk = "sdd"}},
            .systemDevices = {"nvme0n1p2"},
        }));
        engine = std::make_shared<platform::FakeEngineEnvironment>();
        platform::EngineEnvironment::install(engine);
        useRunner();
    }
    void TearDown() override
    {
        AdminRunnerFixture::TearDown();
    }

    // Fresh recorders with `replies` for the password alert; the runner answers sudo as the
    // fixture does and the disk utility with diskutilStatus.
    void useRunner(QList<std::optional<QString>> replies = {})
    {
        // The service is shared and can hold a session password. Left in place, one accepted
        // earlier in a test could stand in for the scripted reply, and a cancelled alert would not
        // be exercised.
        DiskUtilityService::shared().clearCachedSessionPasswordForTesting();
        resetRecorders({}, std::move(replies));
        // The handler captures `this` and reads diskutilStatus on each request, so a test can
        // change the status between calls without installing a new runner.
        runner->setHandler([this](const ProcessRequest& request) -> ProcessResult {
            if (request.program == tools->sudo)
                return fakeSudo(request);
            if (diskutilStatus < 0)
                return {}; // could not be started
            return platform::RecordingProcessRunner::exited(diskutilStatus);
        });
    }

    // The volume is marked external whatever the device, so a refusal for nvme0n1p2 has to come
    // from the topology and not from the flag.
    static DiskVolume stick(const QString& name = "STICK", FileSystemFormat fs = FileSystemFormat::exfat,
                            const QString& device = "sdd1", bool demo = false)
    {
        return DiskVolume({.id = "phys-" + device,
                           .bsdName = device,
                           .name = name,
                           .fileSystem = fs,
                           .mountPoint = "/media/alice/" + name,
                           .isExternal = true,
                           .isDemo = demo});
    }

    // Blocks until the coroutine has finished, so the recorded requests are complete when this
    // returns.
    static ServiceResult<QString> rename(const DiskVolume& volume, const QString& name)
    {
        return QCoro::waitFor(DiskUtilityService::shared().renameVolume(volume, name));
    }
    static ServiceResult<QString> format(const DiskVolume& volume, FileSystemFormat target, const QString& name)
    {
        return QCoro::waitFor(DiskUtilityService::shared().formatExternalVolume(volume, target, name));
    }

    // Zero or more is an exit status. A negative value makes the handler return a default
    // ProcessResult, which the service reports as code -1.
    int diskutilStatus = 0;
    std::shared_ptr<platform::FakeEngineEnvironment> engine;
};

TEST_F(OperationsServiceTest, RenameChecksTheNameBeforeTheTargetAndRunsTheDiskUtilityWithTheTrimmedName)
{
    const DiskVolume system = stick("ROOT", FileSystemFormat::exfat, "nvme0n1p2");
    // This call breaks both rules, a blank name and a system device, so the error it returns shows
    // which check comes first.
    EXPECT_EQ(rename(system, "   \n"), ServiceResult<QString>(diskUtilityEmptyNameError()))
        << "an empty name is reported before the safety test";
    EXPECT_EQ(rename(system, "Fine"), ServiceResult<QString>(ServiceError{.domain = "Brindleaf.DiskUtility", .code = 403}));
    EXPECT_TRUE(runner->commandLines().isEmpty());

    EXPECT_EQ(rename(stick(), "  Holiday \n"), ServiceResult<QString>("Holiday"));
    ASSERT_EQ(runner->requests().size(), 1);
    EXPECT_EQ(runner->requests().first().program, kDiskutil);
    EXPECT_EQ(runner->requests().first().arguments, QStringList({"rename", "/dev/sdd1", "Holiday"}));
    EXPECT_FALSE(runner->requests().first().captureOutput) << "the disk utility's output is discarded";
}

TEST_F(OperationsServiceTest, RenameFailuresCarryTheExitStatusOrTheBrokenRule)
{
    diskutilStatus = 5;
    EXPECT_EQ(rename(stick(), "Other"), ServiceResult<QString>(ServiceError{.domain = "Brindleaf.DiskUtility", .code = 5}));
    diskutilStatus = -1;
    EXPECT_EQ(rename(stick(), "Other"), ServiceResult<QString>(ServiceError{.domain = "Brindleaf.DiskUtility", .code = -1}));

    // Drops the two requests recorded above, so the empty list at the end speaks for the refused
    // name alone. "Much Too Long" has 13 characters, two over the FAT32 limit.
    useRunner();
    const auto tooLong = rename(stick("CARD", FileSystemFormat::fat32), "Much Too Long");
    ASSERT_FALSE(tooLong.hasValue());
    EXPECT_EQ(tooLong.error().code, 400);
    EXPECT_EQ(tooLong.error().message, "FAT32 names can be at most 11 characters long");
    EXPECT_TRUE(runner->requests().isEmpty()) << "nothing runs for a name the file system refuses";
}

TEST_F(OperationsServiceTest, DemoDrivesAreRenamedAndFormattedWithoutRunningAnything)
{
    const DiskVolume demo = stick("Demo", FileSystemFormat::ntfs, "sdd1", true);
    EXPECT_EQ(rename(demo, " Renamed "), ServiceResult<QString>("Renamed"));
    // A blank name means "keep the old one" when formatting, whereas renaming treats it as an
    // error.
    EXPECT_EQ(format(demo, FileSystemFormat::apfs, "   "), ServiceResult<QString>("Demo"));
    EXPECT_TRUE(runner->requests().isEmpty());
}

TEST_F(OperationsServiceTest, FormatOfAnUnsafeTargetIsRefusedWithTheSafetyLockInTheAppLanguage)
{
    const DiskVolume system = stick("ROOT", FileSystemFormat::exfat, "nvme0n1p2");
    EXPECT_EQ(format(system, FileSystemFormat::exfat, "X"), ServiceResult<QString>(diskUtilitySafetyLockError(AppLanguage::english)));
    EXPECT_EQ(diskUtilitySafetyLockError(AppLanguage::english).message,
              "Safety Lock: Formatting the internal macOS system disk is prohibited");

    // The same refusal is repeated after the language changes, which shows that the message is
    // chosen at the time of the call.
    installPlatform({{"bf.language", "zh-Hant"}});
    const auto refused = format(system, FileSystemFormat::exfat, "X");
    ASSERT_FALSE(refused.hasValue());
    EXPECT_EQ(refused.error().code, 403);
    EXPECT_EQ(refused.error().message, "安全鎖定：禁止對系統內建磁碟執行格式化");
    EXPECT_TRUE(runner->requests().isEmpty());
}

TEST_F(OperationsServiceTest, FormatNamesTheDiskUtilityFormatAndKeepsTheOldNameWhenNoneIsGiven)
{
    struct Case {
        FileSystemFormat target;
        QString typed;
        QStringList arguments;
    };
    // The third argument doubles as the expected result, since the name handed to the tool is also
    // the one returned. `other` is made as ExFAT. Typed names are trimmed, but a kept old name is
    // passed on as it stands: "Old Name " retains its trailing blank.
    const Case cases[] = {
        {FileSystemFormat::exfat, " Photos ", {"eraseVolume", "ExFAT", "Photos", "/dev/sdd1"}},
        {FileSystemFormat::fat32, "CARD", {"eraseVolume", "MS-DOS", "CARD", "/dev/sdd1"}},
        {FileSystemFormat::apfs, "Mac", {"eraseVolume", "APFS", "Mac", "/dev/sdd1"}},
        {FileSystemFormat::hfsPlus, "Mac", {"eraseVolume", "JHFS+", "Mac", "/dev/sdd1"}},
        {FileSystemFormat::other, "Any", {"eraseVolume", "ExFAT", "Any", "/dev/sdd1"}},
        {FileSystemFormat::exfat, " \t ", {"eraseVolume", "ExFAT", "Old Name ", "/dev/sdd1"}},
    };
    for (const auto& c : cases) {
        useRunner();
        const auto result = format(stick("Old Name "), c.target, c.typed);
        EXPECT_EQ(result, ServiceResult<QString>(c.arguments[2])) << c.typed.toStdString();
        ASSERT_EQ(runner->requests().size(), 1);
        EXPECT_EQ(runner->requests().first().program, kDiskutil);
        EXPECT_EQ(runner->requests().first().arguments, c.arguments);
    }

    useRunner();
    diskutilStatus = 1;
    EXPECT_EQ(format(stick(), FileSystemFormat::apfs, "Mac"),
              ServiceResult<QString>(ServiceError{.domain = "Brindleaf.DiskUtility", .code = 1}));
}

TEST_F(OperationsServiceTest, NTFSFormatRunsMkntfsAsRootAndFallsBackToExFATWhenThatFails)
{
    engine->setExecutables({kMkntfs});
    useRunner({QStringLiteral("right")});
    EXPECT_EQ(format(stick(), FileSystemFormat::ntfs, "Win Disk"), ServiceResult<QString>("Win Disk"));
    ASSERT_EQ(runner->requests().size(), 1);
    const ProcessRequest sudo = runner->requests().first();
    EXPECT_EQ(sudo.program, tools->sudo);
    // The whole command text travels as sudo's last argument.
    EXPECT_EQ(sudo.arguments.last(), ntfsFormatCommand(kDiskutil, kMkntfs, "Win Disk", "/dev/sdd1"));

    // The password alert is cancelled: the drive is still erased, as exFAT under the same name.
    useRunner({});
    // "Win Disk" has 8 characters and so fits exFAT's limit of 11, which is what allows the
    // fallback to go ahead.
    EXPECT_EQ(format(stick(), FileSystemFormat::ntfs, "Win Disk"), ServiceResult<QString>("Win Disk"));
    EXPECT_EQ(runner->commandLines(), QStringList({kDiskutil + " eraseVolume ExFAT Win Disk /dev/sdd1"}));

    // No mkntfs anywhere: straight to exFAT.
    engine->setExecutables({});
    useRunner({QStringLiteral("right")});
    EXPECT_EQ(format(stick(), FileSystemFormat::ntfs, "Win"), ServiceResult<QString>("Win"));
    EXPECT_EQ(runner->commandLines(), QStringList({kDiskutil + " eraseVolume ExFAT Win /dev/sdd1"}));
    // A reply was ready but not asked for: without mkntfs there is no privileged step and so no
    // password alert.
    EXPECT_TRUE(prompt->shown().isEmpty());
}

TEST_F(OperationsServiceTest, NTFSFormatChecksTheRulesOfTheFormatItReallyMakes)
{
    engine->setExecutables({kMkntfs});
    // A line break becomes a blank in the one-line command, and that is the label NTFS gets.
    useRunner({QStringLiteral("right")});
    // The line break is replaced before the label is judged; as a control character it would
    // otherwise be refused. The result carries the cleaned label, not the typed text.
    EXPECT_EQ(format(stick(), FileSystemFormat::ntfs, "Two\nLines"), ServiceResult<QString>("Two Lines"));
    EXPECT_EQ(runner->requests().first().arguments.last(), ntfsFormatCommand(kDiskutil, kMkntfs, "Two Lines", "/dev/sdd1"));

    // mkntfs fails as root (or the password is cancelled); a name fine for NTFS but too long
    // for the exFAT fallback: the failure is told as it happened, not as a name error.
    useRunner({QStringLiteral("right")});
    // "A Long Windows Name" has 19 characters: within NTFS's 128 but over exFAT's 11. The fallback
    // is therefore closed, and the caller gets 401 from the privileged step.
    commandExitStatus = 1;
    const auto refused = format(stick(), FileSystemFormat::ntfs, "A Long Windows Name");
    ASSERT_FALSE(refused.hasValue());
    EXPECT_EQ(refused.error().code, 401);
    EXPECT_EQ(runner->requests().size(), 1) << "only the privileged attempt ran";
    useRunner({std::nullopt}); // the password alert is cancelled
    const auto cancelled = format(stick(), FileSystemFormat::ntfs, "A Long Windows Name");
    ASSERT_FALSE(cancelled.hasValue());
    EXPECT_EQ(cancelled.error().code, 401);
    EXPECT_TRUE(runner->requests().isEmpty());

    // mkntfs made the file system, only the mount afterwards failed: no second erase.
    useRunner({QStringLiteral("right")});
    // The exit status is still 1, so the done line in the output is what tells this failure from
    // the one above. "Win Disk" would fit exFAT, so without that distinction the fallback would
    // erase the finished file system.
    commandOutput = (kNTFSFormatDoneLine + "\n").toUtf8();
    const auto unmounted = format(stick(), FileSystemFormat::ntfs, "Win Disk");
    ASSERT_FALSE(unmounted.hasValue());
    EXPECT_EQ(unmounted.error().code, 409);
    EXPECT_EQ(unmounted.error().message, "\"Win Disk\" was formatted as NTFS but could not be mounted again");
    EXPECT_EQ(runner->requests().size(), 1) << "nothing erased the new file system";
    commandOutput = "done\n";
    commandExitStatus = 0;

    // Without mkntfs the fallback's rules are checked before anything runs.
    engine->setExecutables({});
    useRunner({QStringLiteral("right")});
    const auto tooLong = format(stick(), FileSystemFormat::ntfs, "A Long Windows Name");
    ASSERT_FALSE(tooLong.hasValue());
    EXPECT_EQ(tooLong.error().message, "exFAT names can be at most 11 characters long");
    EXPECT_TRUE(runner->requests().isEmpty());
    engine->setExecutables({kMkntfs});

    commandExitStatus = 0;
    useRunner({QStringLiteral("right")});
    // A leading dash is refused although mkntfs and the password are both at hand, so the name
    // cannot be read as an option.
    EXPECT_FALSE(format(stick(), FileSystemFormat::ntfs, "-force").hasValue());
    EXPECT_TRUE(runner->requests().isEmpty());
}

// The command text through a real shell, with stand-ins for the disk utility and mkntfs that
// record the arguments they receive: every value arrives whole and nothing in it runs.
TEST(OperationsNTFSCommandTest, EveryValueReachesItsToolAsOneArgument)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString log = dir.filePath("args.log");
    // printf repeats its format for each argument and echo ends the line, so each tool call leaves
    // one log line with every argument in its own brackets. A value split at a blank would show up
    // as two brackets.
    const QString recorder = QStringLiteral("#!/bin/sh\nprintf '[%s]' \"$@\" >> '") + log + "'\necho >> '" + log + "'\n";
    // The tool paths hold blanks and an apostrophe, so they need quoting as much as the label
    // does.
    const QString diskutil = dir.filePath("disk util's");
    const QString mkntfs = dir.filePath("mk ntfs");
    for (const QString& path : {diskutil, mkntfs}) {
        QFile script(path);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(recorder.toUtf8());
        // Closing writes out buffered text and releases the file before the shell has to execute
        // it.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString marker = dir.filePath("ran");

    struct Case {
        QString name;
        QString label; // what mkntfs must receive
    };
    // The names try backticks, $() and a closing quote; if the shell acted on one, touch would
    // create the marker file. Each \r or \n becomes one blank, so "\r\n" gives two, and a NUL is
    // dropped.
    const Case cases[] = {
        {"It's mine", "It's mine"},
        {"say \"hi\" `touch " + marker + "`", "say \"hi\" `touch " + marker + "`"},
        {"$(touch " + marker + ")'; touch " + marker + "; '", "$(touch " + marker + ")'; touch " + marker + "; '"},
        {"two\nlines\r\nhere", "two lines  here"},
        {QStringLiteral("nul") + QChar(u'\0') + QStringLiteral("gone"), "nulgone"},
    };
    const QString device = "/dev/it's here";
    for (const auto& c : cases) {
        // The scripts append, so lines from the previous case would otherwise spoil the
        // comparison.
        QFile::remove(log);
        const QString command = ntfsFormatCommand(diskutil, mkntfs, c.name, device);
        EXPECT_FALSE(command.contains('\n')) << command.toStdString();
        const auto result = platform::ProcessRunner::shared()->run({.program = "/bin/sh", .arguments = {"-c", command}});
        EXPECT_TRUE(result.succeeded()) << command.toStdString();
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Three lines in fixed order: forced unmount, mkntfs with the label, then mount. The
        // device stays one argument in each.
        EXPECT_EQ(QString::fromUtf8(file.readAll()),
                  "[unmount][force][" + device + "]\n[-f][-L][" + c.label + "][" + device + "]\n[mount][" + device + "]\n")
            << command.toStdString();
        EXPECT_FALSE(QFile::exists(marker)) << "a value ran as a command: " << command.toStdString();
    }
    EXPECT_EQ(ntfsFormatLabel("a\r\nb"), "a  b");
}

} // namespace
