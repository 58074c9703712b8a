/*
 * Sets up a made-up Linux machine for the NTFS driver tests, so that no real mount, password alert
 * or command is involved. SetUp builds the test doubles, installs them in place of the platform
 * services and keeps pointers to those that tests adjust or inspect. Tests then change the mount
 * table, the prompt's replies or the runner's handler before calling the driver, and read the
 * recorded requests afterwards.
 */
#pragma once

#include "support/PlatformFixture.h"

#include "platform/fake/FakeEngineEnvironment.h"
#include "platform/fake/FakeMountTable.h"
#include "platform/fake/InMemoryKeychain.h"
#include "platform/fake/InMemoryPrivilegedCommandLog.h"
#include "platform/fake/RecordingProcessRunner.h"
#include "platform/fake/ScriptedBiometricAuthenticator.h"
#include "platform/fake/ScriptedPasswordPrompt.h"
#include "platform/ToolTable.h"
#include "services/diskutility/DiskUtilityService.h"

// The NTFS driver on a described machine: an engine environment, a mount table, a process
// runner that answers every command, and an administrator runner whose alert is answered
// with a password and whose keychain and fingerprint reader are empty.
class NTFSDriverFixture : public PlatformFixture {
protected:
    void SetUp() override
    {
        // The base comes first, so that the doubles installed below are the ones in effect during
        // the test.
        PlatformFixture::SetUp();
        environment = std::make_shared<platform::FakeEngineEnvironment>();
        environment->setVolumesFolder(QStringLiteral("/media/tester"));
        // The user and group ids that the driver is expected to hand to its mount options and
        // script.
        environment->setIds(1000, 1000);
        environment->setHasFuseDevice(true);
        environment->setExecutables({QStringLiteral("/usr/bin/ntfs-3g"), QStringLiteral("/usr/bin/ntfsfix")});
        mountTable = std::make_shared<platform::FakeMountTable>();
        // At the start just the system disk is mounted, so a test volume shows up in the table
        // only after addMount.
        mountTable->setEntries({{.id = 1, .source = QStringLiteral("/dev/vda1"), .mountPoint = QStringLiteral("/"),
                                 .fileSystemType = QStringLiteral("ext4")}});
        runner = std::make_shared<platform::RecordingProcessRunner>();
        log = std::make_shared<platform::InMemoryPrivilegedCommandLog>();
        // Holds a single reply. Tests that need a cancelled alert or further answers set their own
        // list.
        prompt = std::make_shared<platform::ScriptedPasswordPrompt>(QList<std::optional<QString>>{QStringLiteral("pw")});
        // Fixed paths make the recorded command lines predictable, so tests can compare them as
        // plain text.
        tools = std::make_shared<platform::ToolTable>(platform::ToolTable{
            .umount = QStringLiteral("/usr/bin/umount"),
            .diskutil = QStringLiteral("/opt/brindleaf/bin/brindleaf-diskutil"),
            .sudo = QStringLiteral("/usr/bin/sudo"),
            .sh = QStringLiteral("/bin/sh"),
            .mkdir = QStringLiteral("/usr/bin/mkdir"),
            .chown = QStringLiteral("/usr/bin/chown"),
            .chmod = QStringLiteral("/usr/bin/chmod"),
            .sleep = QStringLiteral("/usr/bin/sleep")});
        platform::EngineEnvironment::install(environment);
        platform::MountTable::install(mountTable);
        platform::ProcessRunner::install(runner);
        platform::PrivilegedCommandLog::install(log);
        platform::PasswordPrompt::install(prompt);
        platform::Keychain::install(std::make_shared<platform::InMemoryKeychain>());
        platform::BiometricAuthenticator::install(std::make_shared<platform::ScriptedBiometricAuthenticator>(false, false));
        platform::ToolTable::install(tools);
        // The disk utility service is shared by the whole process. A password it still held from
        // an earlier test could be used in place of the scripted alert.
        DiskUtilityService::shared().clearCachedSessionPasswordForTesting();
    }

    void TearDown() override
    {
        DiskUtilityService::shared().clearCachedSessionPasswordForTesting();
        PlatformFixture::TearDown();
    }

    // Lists a mount as the kernel would, with its capacities.
    void addMount(const QString& source, const QString& mountPoint, bool readOnly, const QString& type = QStringLiteral("fuseblk"))
    {
        auto entries = mountTable->entries();
        // Ids follow the table's size: with the system disk as 1, the first added mount gets 2.
        // Entries are appended to a copy, which then replaces the table.
        entries.append({.id = int(entries.size()) + 1, .source = source, .mountPoint = mountPoint,
                        .fileSystemType = type, .readOnly = readOnly});
        mountTable->setEntries(entries);
        // Capacities are 1 GiB in total and half of that free. The read-only flag is set here as
        // well as in the entry, so both sources agree.
        mountTable->setStats(mountPoint, platform::FileSystemStats{.totalBytes = 1 << 30, .freeBytes = 1 << 29, .readOnly = readOnly});
    }

    std::shared_ptr<platform::FakeEngineEnvironment> environment;
    std::shared_ptr<platform::FakeMountTable> mountTable;
    std::shared_ptr<platform::RecordingProcessRunner> runner;
    std::shared_ptr<platform::InMemoryPrivilegedCommandLog> log;
    std::shared_ptr<platform::ScriptedPasswordPrompt> prompt;
    std::shared_ptr<platform::ToolTable> tools;
};
