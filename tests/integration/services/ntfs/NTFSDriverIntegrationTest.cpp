/*
 * Drives the NTFS driver service against real loop devices, switching a volume between the
 * system's read-only mount and an engine's read/write mount. Each test makes a labelled volume,
 * mounts it through the disk utility, hands the service a volume record and then checks the
 * outcome in the mount table or on the volume itself. The fixture replaces settings, password
 * prompt, keychain and biometrics with fakes, while devices and mounts stay real. Tests that need
 * a missing, failing or strict engine install their own engine environment before calling the
 * service.
 */
#include "RealVolumeFixture.h"

#include "support/QStringPrinting.h"

#include "core/settings/AppSettings.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakeEngineEnvironment.h"
#include "platform/fake/InMemoryKeychain.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "platform/fake/ScriptedBiometricAuthenticator.h"
#include "platform/fake/ScriptedPasswordPrompt.h"
#include "services/diskutility/DiskUtilityService.h"
#include "services/ntfs/NTFSDriverService.h"

#include <QCoroTask>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// The volume record the disk monitor would hand over for a mounted NTFS volume.
DiskVolume ntfsVolume(const LoopVolume& loop, const QString& name, const QString& mountPoint)
{
    // The state is fixed at read-only, also when a test passes the record on for the way back from
    // a read/write mount. The kernel name and the mount point are what tie the record to the real
    // device.
    return DiskVolume({.id = QStringLiteral("uuid:test"), .bsdName = loop.kernelName(), .name = name,
                       .fileSystem = FileSystemFormat::ntfs, .mountPoint = mountPoint, .isExternal = true,
                       .mountState = VolumeMountState::mountedReadOnly});
}

// Looks for the word DIRTY in the volume information that ntfsinfo prints straight from the
// device. The -f switch keeps the tool from holding back because of the very state being asked
// about.
bool hasDirtyFlag(const LoopVolume& loop)
{
    return runTool(QStringLiteral("/usr/bin/ntfsinfo"), {QStringLiteral("-f"), QStringLiteral("-m"), loop.devicePath()})
        .output.contains(QLatin1String("DIRTY"));
}

// ASSERT_TRUE works here because the function returns void; when it fails it leaves only this
// helper, and the calling test runs on with the failure recorded. The file is closed before it is
// made executable, so the whole text is on disk by the time anything runs it.
void writeScript(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// The NTFS road as a user meets it: the system's read-only mount, the engine's read/write
// mount through the administrator runner and real sudo, and the way back. The password
// alert is answered without showing anything; as root, sudo asks for no password.
class NTFSRoad : public RealVolumeFixture {
protected:
    // The base class goes first because it notes which folders exist before any volume is made.
    // The shared services outlive a single test, so their state is reset or replaced here rather
    // than relied on from the test before.
    void SetUp() override
    {
        RealVolumeFixture::SetUp();
        AppSettings::resetSharedForTesting();
        platform::UserDefaults::install(std::make_shared<platform::InMemoryUserDefaults>());
        // The language is pinned because a test compares a complete English sentence from the
        // service.
        platform::PreferredLanguages::install(
            std::make_shared<platform::FixedPreferredLanguages>(QStringList{QStringLiteral("en-US")}));
        platform::PasswordPrompt::install(
            std::make_shared<platform::ScriptedPasswordPrompt>(QList<std::optional<QString>>{QString(), QString()}));
        platform::Keychain::install(std::make_shared<platform::InMemoryKeychain>());
        platform::BiometricAuthenticator::install(std::make_shared<platform::ScriptedBiometricAuthenticator>(false, false));
        // The service is a singleton: a password cached by an earlier test in the same process
        // would otherwise be used here and the scripted prompt passed over.
        DiskUtilityService::shared().clearCachedSessionPasswordForTesting();
    }

    // The base class takes the volumes off first, then the state shared between tests is dropped,
    // so nothing cached here reaches the next test.
    void TearDown() override
    {
        RealVolumeFixture::TearDown();
        DiskUtilityService::shared().clearCachedSessionPasswordForTesting();
        AppSettings::resetSharedForTesting();
    }

    // An engine of the test's own making in the resource folder, ahead of the system's.
    void installEngine(const QTemporaryDir& resources, const QSet<QString>& executables)
    {
        // The executables are listed by full path, and an empty set is how a test gets a system
        // without an engine. Since the service looks the environment up when it works, this has to
        // be called before the mount request.
        auto environment = std::make_shared<platform::FakeEngineEnvironment>();
        environment->setResourceFolder(resources.path());
        environment->setExecutables(executables);
        environment->setHasFuseDevice(true);
        environment->setVolumesFolder(volumesFolder());
        environment->setIds(0, 0);
        platform::EngineEnvironment::install(environment);
    }

    // A fresh NTFS volume as the system mounts it: read-only, under the volumes folder.
    std::pair<LoopVolume*, QString> mountedReadOnly(const QString& label)
    {
        // The disk utility's output serves as the mount path as it stands, both for the lookup and
        // for the caller. The checks are EXPECT because ASSERT cannot be used in a function that
        // returns a value; callers therefore test the returned pointer before they use it. A null
        // pointer means the volume could not be made.
        auto* loop = makeVolume(LoopVolume::Kind::ntfs, label);
        if (!loop)
            return {nullptr, {}};
        const auto mounted = diskutil({QStringLiteral("mount"), loop->devicePath()});
        EXPECT_EQ(mounted.exitStatus, 0) << mounted.output.toStdString();
        const auto entry = mountAt(mounted.output);
        EXPECT_TRUE(entry && entry->readOnly) << "the system mounts NTFS read-only";
        return {loop, mounted.output};
    }
};

// The label holds a space and an apostrophe, which end up in the mount path, so a quoting mistake
// on the way to the engine would show here.
TEST_F(NTFSRoad, ReadWriteAndBackToReadOnly)
{
    SKIP_WITHOUT_REAL_DEVICES();
    auto [loop, path] = mountedReadOnly(QStringLiteral("BLF Road's"));
    ASSERT_TRUE(loop);
    auto& driver = NTFSDriverService::shared();
    EXPECT_FALSE(driver.isMountPointTrulyWritable(path));

    const auto readWrite = QCoro::waitFor(driver.mountReadWrite(ntfsVolume(*loop, QStringLiteral("BLF Road's"), path),
                                                                DistributionTrack::direct));
    ASSERT_TRUE(readWrite) << readWrite.error().localizedDescription().toStdString();
    // The read/write mount has to take over the path of the read-only one, so that paths a user
    // already has open in view stay valid.
    EXPECT_EQ(readWrite.value(), path);
    EXPECT_TRUE(driver.isMountPointTrulyWritable(path));
    ASSERT_TRUE(mountAt(path));
    // The source is compared with the loop device to show that the mount at this path is this
    // volume and not something else mounted there.
    EXPECT_EQ(mountAt(path)->source, loop->devicePath());

    QFile file(path + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("written through the engine\n");
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("written through the engine\n"));
    file.close();

    const auto readOnly = QCoro::waitFor(driver.mountReadOnly(ntfsVolume(*loop, QStringLiteral("BLF Road's"), path)));
    ASSERT_TRUE(readOnly) << readOnly.error().localizedDescription().toStdString();
    EXPECT_EQ(readOnly.value(), volumesFolder() + QStringLiteral("/BLF Road's"));
    const auto entry = mountAt(readOnly.value());
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->readOnly);
    EXPECT_FALSE(driver.isMountPointTrulyWritable(readOnly.value()));
    QFile again(readOnly.value() + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly)) << "the file was written to the volume, not to a cache";
    EXPECT_EQ(again.readAll(), QByteArray("written through the engine\n"));
}

// A program working on the volume: neither switch forces the mount off under it. The switch
// refuses, names the program, and the volume stays mounted as it was and keeps answering.
TEST_F(NTFSRoad, AVolumeInUseIsNeverForcedOffEitherWay)
{
    SKIP_WITHOUT_REAL_DEVICES();
    auto [loop, path] = mountedReadOnly(QStringLiteral("BLF InUse"));
    ASSERT_TRUE(loop);
    auto& driver = NTFSDriverService::shared();
    const DiskVolume volume = ntfsVolume(*loop, QStringLiteral("BLF InUse"), path);
    // A child whose working directory lies on the volume keeps it busy without having any file
    // open. The directory is entered before the program starts, so once waitForStarted succeeds
    // the volume is in use. The sleep of 60 seconds has to outlast the switch that is expected to
    // be refused.
    const auto holdVolume = [&path](QProcess& holder) {
        holder.setWorkingDirectory(path);
        holder.start(QStringLiteral("/usr/bin/sleep"), {QStringLiteral("60")});
        return holder.waitForStarted(5000);
    };
    // The mount table can still list a mount whose driver has gone, so the mount point itself is
    // asked: stat fails on a FUSE mount that has lost its driver.
    const auto answers = [&path] {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0;
    };

    QProcess reader;
    ASSERT_TRUE(holdVolume(reader));
    const auto refused = QCoro::waitFor(driver.mountReadWrite(volume, DistributionTrack::direct));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, 16);
    ASSERT_TRUE(refused.error().blockingProcess);
    // The process id is compared as well as the text, because another program called sleep could
    // be running on the machine.
    EXPECT_EQ(refused.error().blockingProcess->pid, reader.processId());
    EXPECT_EQ(refused.error().localizedDescription(), "\"sleep\" is using this drive. Please close it and try again.");
    ASSERT_TRUE(mountAt(path));
    EXPECT_TRUE(mountAt(path)->readOnly) << "left as it was";
    EXPECT_TRUE(answers());
    // The wait matters as much as the kill: until the child is gone its working directory still
    // holds the mount, and the next switch would be refused too.
    reader.kill();
    reader.waitForFinished(5000);

    const auto readWrite = QCoro::waitFor(driver.mountReadWrite(volume, DistributionTrack::direct));
    ASSERT_TRUE(readWrite) << readWrite.error().localizedDescription().toStdString();
    // The file is closed again before the second half, so the writer process is the one thing this
    // test leaves holding the volume.
    QFile file(path + QStringLiteral("/draft.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("unsaved work\n");
    file.close();

    QProcess writer;
    ASSERT_TRUE(holdVolume(writer));
    const auto kept = QCoro::waitFor(driver.mountReadOnly(volume));
    ASSERT_FALSE(kept);
    EXPECT_EQ(kept.error().code, 16);
    ASSERT_TRUE(kept.error().blockingProcess);
    EXPECT_EQ(kept.error().blockingProcess->pid, writer.processId());
    ASSERT_TRUE(mountAt(path));
    EXPECT_FALSE(mountAt(path)->readOnly) << "still the read/write mount";
    EXPECT_TRUE(answers()) << "the mount was not cut off from its driver";
    // Opening the file anew goes through the driver, so this shows that the refused switch left
    // both the mount and its data usable.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("unsaved work\n"));
    file.close();
    writer.kill();
    writer.waitForFinished(5000);

    // With the writer gone the same request succeeds, which shows that the process was what stood
    // in the way.
    const auto readOnly = QCoro::waitFor(driver.mountReadOnly(volume));
    ASSERT_TRUE(readOnly) << readOnly.error().localizedDescription().toStdString();
}

TEST_F(NTFSRoad, WithoutAnEngineNothingIsTouched)
{
    SKIP_WITHOUT_REAL_DEVICES();
    auto [loop, path] = mountedReadOnly(QStringLiteral("BLF NoEngine"));
    ASSERT_TRUE(loop);
    QTemporaryDir resources;
    // The empty set leaves the service no engine to find, neither in the resource folder nor among
    // the system's programs.
    installEngine(resources, {});

    const auto result = QCoro::waitFor(NTFSDriverService::shared().mountReadWrite(
        ntfsVolume(*loop, QStringLiteral("BLF NoEngine"), path), DistributionTrack::direct));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, 404);
    EXPECT_EQ(result.error().message, QStringLiteral("Built-in ntfs-3g read/write engine not found"));
    // The same path must still carry the read-only mount: a missing engine has to be noticed
    // without costing the user the mount they had.
    ASSERT_TRUE(mountAt(path));
    EXPECT_TRUE(mountAt(path)->readOnly);
}

TEST_F(NTFSRoad, AFailingScriptGivesTheVolumeBack)
{
    SKIP_WITHOUT_REAL_DEVICES();
    auto [loop, path] = mountedReadOnly(QStringLiteral("BLF GiveBack"));
    ASSERT_TRUE(loop);
    // An engine whose mount always fails: the script unmounts, fails twice and exits non-zero.
    QTemporaryDir resources;
    const QString engine = resources.path() + QStringLiteral("/ntfs-engine/bin");
    ASSERT_TRUE(QDir().mkpath(engine));
    writeScript(engine + QStringLiteral("/ntfs-3g"), "#!/bin/sh\necho 'ntfs-3g: cannot mount' >&2\nexit 1\n");
    installEngine(resources, {engine + QStringLiteral("/ntfs-3g")});

    const auto result = QCoro::waitFor(NTFSDriverService::shared().mountReadWrite(
        ntfsVolume(*loop, QStringLiteral("BLF GiveBack"), path), DistributionTrack::direct));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, 1);
    EXPECT_EQ(result.error().message, QStringLiteral("Please verify your Mac login password."));
    // The engine's own line on standard error is looked for in the command log, as the error
    // message checked above does not carry it.
    EXPECT_TRUE(DiskUtilityService::shared().lastPrivilegedCommandLog().contains(QLatin1String("ntfs-3g: cannot mount")));
    // Given back: the system's read-only mount is there again.
    const auto points = loop->currentMountPoints();
    // Exactly one mount point rules out both a volume left unmounted and a second mount on top.
    // The path is read from the device, so the test does not insist on the former one.
    ASSERT_EQ(points.size(), 1);
    EXPECT_TRUE(mountAt(points.first())->readOnly);
}

TEST_F(NTFSRoad, ADirtyVolumeIsMountedReadWrite)
{
    SKIP_WITHOUT_REAL_DEVICES();
    auto* loop = makeVolume(LoopVolume::Kind::ntfs, QStringLiteral("BLF Dirty"));
    ASSERT_TRUE(loop);
    // The mark is set before the volume is mounted, since ntfsfix is meant to work on a device
    // that is not in use.
    ASSERT_EQ(runTool(QStringLiteral("/usr/bin/ntfsfix"), {loop->devicePath()}).exitStatus, 0);
    ASSERT_TRUE(hasDirtyFlag(*loop)) << "ntfsfix without -d leaves the volume marked for a check";
    const auto mounted = diskutil({QStringLiteral("mount"), loop->devicePath()});
    ASSERT_EQ(mounted.exitStatus, 0) << mounted.output.toStdString();

    const auto result = QCoro::waitFor(NTFSDriverService::shared().repairDirtyBitAndMount(
        ntfsVolume(*loop, QStringLiteral("BLF Dirty"), mounted.output), DistributionTrack::direct));
    ASSERT_TRUE(result) << result.error().localizedDescription().toStdString();
    // The repair must bring the volume back at the path where the system had mounted it.
    EXPECT_EQ(result.value(), mounted.output);
    EXPECT_TRUE(NTFSDriverService::shared().isMountPointTrulyWritable(mounted.output));
}

TEST_F(NTFSRoad, AFirstMountRefusedForTheDirtyFlagIsRepairedAndRetried)
{
    SKIP_WITHOUT_REAL_DEVICES();
    auto* loop = makeVolume(LoopVolume::Kind::ntfs, QStringLiteral("BLF Repair"));
    ASSERT_TRUE(loop);
    ASSERT_EQ(runTool(QStringLiteral("/usr/bin/ntfsfix"), {loop->devicePath()}).exitStatus, 0);
    ASSERT_TRUE(hasDirtyFlag(*loop));
    const auto mounted = diskutil({QStringLiteral("mount"), loop->devicePath()});
    ASSERT_EQ(mounted.exitStatus, 0) << mounted.output.toStdString();

    // An engine that, like a strict driver, refuses a volume marked dirty; the real ntfsfix
    // repairs it in between.
    QTemporaryDir resources;
    const QString engine = resources.path() + QStringLiteral("/ntfs-engine/bin");
    ASSERT_TRUE(QDir().mkpath(engine));
    // The script finds the device by position. With the four arguments -o rw /dev/loop3 /mnt, $# -
    // 1 is 3, so eval runs device=${3} and gets /dev/loop3. A clean volume is passed to the real
    // driver with the arguments unchanged, and exec lets that driver's exit status stand as the
    // script's own.
    writeScript(engine + QStringLiteral("/ntfs-3g"),
                "#!/bin/sh\n"
                // the device is the one before the last argument
                "eval \"device=\\${$(($# - 1))}\"\n"
                "if /usr/bin/ntfsinfo -f -m \"$device\" | grep -q DIRTY; then echo 'volume is dirty' >&2; exit 14; fi\n"
                "exec /usr/bin/ntfs-3g \"$@\"\n");
    // The link puts the real ntfsfix beside the scripted driver, so the refusal is staged but the
    // repair is genuine. Both paths must be in the set given to the environment below.
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin/ntfsfix"), engine + QStringLiteral("/ntfsfix")));
    installEngine(resources, {engine + QStringLiteral("/ntfs-3g"), engine + QStringLiteral("/ntfsfix")});

    const auto result = QCoro::waitFor(NTFSDriverService::shared().repairDirtyBitAndMount(
        ntfsVolume(*loop, QStringLiteral("BLF Repair"), mounted.output), DistributionTrack::direct));
    // This engine turns away a volume marked dirty, so success here already means that the flag
    // was cleared before the mount that worked.
    ASSERT_TRUE(result) << result.error().localizedDescription().toStdString();
    EXPECT_TRUE(NTFSDriverService::shared().isMountPointTrulyWritable(result.value()));
    // Unmounted first, so that ntfsinfo reads a device that no driver is still writing to.
    loop->unmountAll();
    EXPECT_FALSE(hasDirtyFlag(*loop)) << "ntfsfix -d cleared the flag";
}
